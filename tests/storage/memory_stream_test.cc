/*
 * Runs one table of scripted operations against three streams, so that a memory image, owned or
 * borrowed, and a read-mode file are held to the same behaviour. A StreamCase gives an image size
 * and a list of steps; runAllCases builds the image, asks a factory for a stream over it, and
 * runCase performs the steps and compares outcome and value. Steps of a case share one stream, so
 * the position left by one is the start of the next. Loading a whole file into memory is tested
 * separately at the end.
 */
#include "storage/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "storage/file_stream.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

using qvx::internal::testing::TempDir;

enum class Op { Read, SeekAbsolute, SeekRelative, Tell, Write, Flush, Close, Abort };
// FileFailure stands for a FileError and FormatFailure for a FormatError; another exception type
// is not caught and fails the test.
enum class Outcome { Ok, FileFailure, FormatFailure };

// One operation and what it must give. For Read, arg is the count asked,
// value the count returned and from the first byte expected (byte k of the
// image holds k).
struct Step {
  Op op;
  // 64 bits wide because it must hold both 0xFFFFFFFF for an absolute seek and negative distances
  // for a relative one.
  std::int64_t arg = 0;
  Outcome outcome = Outcome::Ok;
  std::uint32_t value = 0;
  std::uint8_t from = 0;
};

struct StreamCase {
  const char* name;
  std::uint32_t imageSize;
  std::vector<Step> steps;
};

constexpr Outcome kOk = Outcome::Ok;
constexpr Outcome kFile = Outcome::FileFailure;
constexpr Outcome kFormat = Outcome::FormatFailure;

// Refused seeks are followed by a step that depends on the position, which shows that the failure
// did not move it: from 3, a step of -4 fails, Tell still gives 3, and -3 then reaches 0. Going
// below 0 is a FileError, while passing 2^32 - 1 is a FormatError. A seek past the end is allowed
// and makes the next read return 0 bytes.
const StreamCase kStreamCases[] = {
    {"reads in pieces",
     10,
     {{Op::Read, 3, kOk, 3, 0}, {Op::Read, 3, kOk, 3, 3}, {Op::Tell, 0, kOk, 6}}},
    {"read across the end",
     10,
     {{Op::SeekAbsolute, 8, kOk, 8},
      {Op::Read, 4, kOk, 2, 8},
      {Op::Read, 4, kOk, 0},
      {Op::Tell, 0, kOk, 10}}},
    {"seek past the end",
     10,
     {{Op::SeekAbsolute, 100, kOk, 100},
      {Op::Read, 1, kOk, 0},
      {Op::Tell, 0, kOk, 100},
      {Op::SeekRelative, -95, kOk, 5},
      {Op::Read, 10, kOk, 5, 5}}},
    {"seek before the start",
     10,
     {{Op::SeekAbsolute, 3, kOk, 3},
      {Op::SeekRelative, -4, kFile},
      {Op::Tell, 0, kOk, 3},
      {Op::SeekRelative, -3, kOk, 0},
      {Op::SeekRelative, -1, kFile}}},
    {"seek beyond 32-bit positions",
     10,
     {{Op::SeekAbsolute, 0xFFFFFFFF, kOk, 0xFFFFFFFF},
      {Op::Read, 1, kOk, 0},
      {Op::SeekRelative, 1, kFormat},
      {Op::SeekRelative, -0x7FFFFFFF, kOk, 0x80000000u}}},
    {"writes are refused",
     10,
     {{Op::Write, 0, kFile}, {Op::Tell, 0, kOk, 0}, {Op::Read, 10, kOk, 10, 0}}},
    {"empty image",
     0,
     {{Op::Read, 5, kOk, 0}, {Op::SeekAbsolute, 0, kOk, 0}, {Op::Tell, 0, kOk, 0}}},
    {"closed stream finishes quietly and refuses I/O",
     10,
     {{Op::Flush},
      {Op::Close},
      {Op::Close},
      {Op::Flush},
      {Op::Abort},
      {Op::Read, 1, kFile},
      {Op::SeekAbsolute, 0, kFile},
      {Op::SeekRelative, 0, kFile},
      {Op::Tell, 0, kFile}}},
};

std::vector<std::uint8_t> imageOf(std::uint32_t size) {
  std::vector<std::uint8_t> bytes(size);
  // The cast wraps at 256, so byte k equals k for the sizes used here, 200 at most.
  for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// Runs one step; returns its value. Failures escape as the library raises them.
std::uint32_t perform(Stream& stream, const Step& s) {
  switch (s.op) {
    case Op::Read: {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.arg), 0xAA);
      const std::uint32_t got = stream.read(bytes.data(), static_cast<std::uint32_t>(s.arg));
      // The second bound keeps the check inside the buffer should a stream report more bytes than
      // were asked for; the count itself is compared by runCase.
      for (std::uint32_t k = 0; k < got && k < bytes.size(); ++k) {
        EXPECT_EQ(bytes[k], static_cast<std::uint8_t>(s.from + k)) << "byte " << k;
      }
      return got;
    }
    case Op::SeekAbsolute:
      return stream.seekAbsolute(static_cast<std::uint32_t>(s.arg));
    case Op::SeekRelative:
      return stream.seekRelative(static_cast<std::int32_t>(s.arg));
    case Op::Tell:
      return stream.tell();
    case Op::Write:
      // Sends one fixed byte and ignores arg, since the table expects a refusal.
      stream.write("x", 1);
      return 0;
    case Op::Flush:
      stream.flush();
      return 0;
    case Op::Close:
      stream.close();
      return 0;
    case Op::Abort:
      stream.abort();
      return 0;
  }
  return 0;
}

void runCase(Stream& stream, const StreamCase& c) {
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    SCOPED_TRACE(::testing::Message() << "step " << i);
    Outcome outcome = kOk;
    std::uint32_t value = 0;
    try {
      value = perform(stream, s);
    } catch (const FileError&) {
      outcome = kFile;
    } catch (const FormatError&) {
      outcome = kFormat;
    }
    EXPECT_EQ(outcome, s.outcome);
    // A step that threw has no value, so comparing is meaningful just for steps that returned.
    if (outcome == kOk) {
      EXPECT_EQ(value, s.value);
    }
  }
}

// The same cases on a read-mode file and on a memory image of the same bytes,
// owned or borrowed (the image lives as long as the stream).
using StreamFactory = std::function<std::unique_ptr<Stream>(const std::vector<std::uint8_t>&)>;

void runAllCases(const StreamFactory& make) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    // Declared before the stream and therefore destroyed after it, which the borrowing factory
    // depends on: its stream points into this vector.
    const std::vector<std::uint8_t> image = imageOf(c.imageSize);
    auto stream = make(image);
    runCase(*stream, c);
  }
}

TEST(StreamSemantics, MemoryStream) {
  runAllCases(
      [](const std::vector<std::uint8_t>& bytes) { return std::make_unique<MemoryStream>(bytes); });
}

TEST(StreamSemantics, MemoryStreamOverBorrowedBytes) {
  runAllCases([](const std::vector<std::uint8_t>& bytes) {
    return std::make_unique<MemoryStream>(bytes.data(), bytes.size());
  });
}

TEST(StreamSemantics, ReadModeFileStream) {
  TempDir dir;
  int serial = 0;
  runAllCases([&](const std::vector<std::uint8_t>& bytes) {
    // A separate name for each case keeps one case's file from being rewritten by the next.
    const std::string path = dir.file("case" + std::to_string(serial++));
    qvx::internal::testing::writeBytes(path, bytes);
    // Opening happens inside the factory, so the steps start at position 0, as they do on a memory
    // stream.
    auto stream = std::make_unique<FileStream>(kReadMode);
    stream->open(path.c_str());
    return stream;
  });
}

TEST(MemoryStream, LoadFileReadsTheWholeFile) {
  TempDir dir;
  const std::string path = dir.file("image");
  const std::vector<std::uint8_t> bytes = imageOf(200);
  qvx::internal::testing::writeBytes(path, bytes);
  auto stream = MemoryStream::loadFile(path.c_str());
  ASSERT_EQ(stream->size(), 200u);
  EXPECT_EQ(std::vector<std::uint8_t>(stream->data(), stream->data() + 200), bytes);
  EXPECT_EQ(stream->tell(), 0u);

  // An empty file is a valid image of size 0, not a failure.
  qvx::internal::testing::writeBytes(path, {});
  EXPECT_EQ(MemoryStream::loadFile(path.c_str())->size(), 0u);
}

TEST(MemoryStream, LoadFileFailures) {
  TempDir dir;
  try {
    MemoryStream::loadFile(dir.file("missing").c_str());
    FAIL() << "loaded a missing file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.cause, FileCause::FileNotFound);
  }
  // An empty name yields the path of the temporary directory itself, which exists but cannot be
  // loaded as a file.
  EXPECT_THROW(MemoryStream::loadFile(dir.file("").c_str()), FileError) << "a directory";
  // A null path is reported as a FileError like other failed loads.
  EXPECT_THROW(MemoryStream::loadFile(nullptr), FileError);
}

}  // namespace
}  // namespace qvx::internal
