// OpenQVXConverter and Converter::Open: every refusal gives its code, leaves
// the host's variable alone and leaves nothing open.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boundary/converter.h"
#include "common/failure.h"
#include "index_fixture.h"
#include "storage/coding.h"
#include "storage/memory_stream.h"
#include "storage/stream_opener.h"
#include "unprivileged.h"

namespace qvx::internal {
namespace {

using qvx::testing::readBytes;
using qvx::testing::TempDir;
using qvx::testing::writeBytes;

// Checks how opening an index fails, at two levels. The fixture calls the exported
// OpenQVXConverter on real files, with the output variable preset to a sentinel, and compares
// descriptor counts taken before and after to find leaks. The later tests build a Converter
// directly over ChosenOpener, whose FailingStream can fail at a chosen read, which real files
// cannot do on demand. The opener keeps the abort flag and read count, so they can be checked
// after the converter has dropped its stream.
int openDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  // The total includes the entries "." and ".." and the descriptor opendir itself holds, so only
  // the difference between two calls has a meaning.
  return count;
}

// A header's first bytes: magic, version, then zeros up to size.
std::vector<std::uint8_t> headerBytes(const char* magic, std::uint32_t version, std::size_t size) {
  // At least 8 bytes are allocated so that magic and version always fit; the later resize cuts
  // back to the size asked for. With size 6 the result is the magic and the first two bytes of the
  // version.
  std::vector<std::uint8_t> bytes(size < 8 ? 8 : size, 0);
  // Copies four bytes from a three-letter literal, so the terminating zero becomes the fourth
  // magic byte. "QVM\x01" puts 1 there instead, which the rejected headers use.
  std::memcpy(bytes.data(), magic, 4);
  encodeFixed32(bytes.data() + 4, version);
  bytes.resize(size);
  return bytes;
}

// An address that is only compared and never dereferenced. It is not null, so a refusal that
// stores null in the host's variable is noticed too.
qvx::Converter* const kSentinel = reinterpret_cast<qvx::Converter*>(0x5EED);

class OpenConverterTest : public ::testing::Test {
 protected:
  std::int32_t open(const char* path) {
    // Set again before each call, so a check of out_ speaks of this call and not of an earlier
    // one.
    out_ = kSentinel;
    return OpenQVXConverter(path, &out_);
  }
  std::string write(const std::vector<std::uint8_t>& bytes) {
    // The counter gives each written file its own name, so one test can write many without
    // overwriting.
    const std::string path = dir_.file("index" + std::to_string(++files_));
    writeBytes(path, bytes);
    return path;
  }

  TempDir dir_{"open-converter"};
  qvx::Converter* out_ = kSentinel;
  int files_ = 0;
};

TEST_F(OpenConverterTest, PathsThatCannotBeReadGiveFileError) {
  const int before = openDescriptors();
  EXPECT_EQ(open(nullptr), qvx::ResultFileError);
  EXPECT_EQ(out_, kSentinel);
  EXPECT_EQ(open(dir_.file("missing").c_str()), qvx::ResultFileError);
  EXPECT_EQ(out_, kSentinel);
  EXPECT_EQ(open(""), qvx::ResultFileError);
  EXPECT_EQ(openDescriptors(), before);
}

// Only a regular file is an index: a FIFO without a writer is refused at
// once (the open does not wait for one), and so is a folder.
TEST_F(OpenConverterTest, PathsThatAreNotRegularFilesGiveFileError) {
  const std::string fifo = dir_.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir_.file("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const int before = openDescriptors();
  for (const std::string& path : {fifo, folder}) {
    EXPECT_EQ(open(path.c_str()), qvx::ResultFileError) << path;
    EXPECT_EQ(out_, kSentinel);
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(OpenConverterTest, UnreadableFileGivesFileError) {
  const std::string path = write(headerBytes("QVM", 257, 100));
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // The mode bits do not stop root from reading, so the open has to run as another user. The
  // lambda folds the code and the sentinel check into one status, where 0 means refused as
  // expected.
  const int status = qvx::testing::runUnprivileged([&] {
    const bool refused = open(path.c_str()) == qvx::ResultFileError && out_ == kSentinel;
    return refused ? 0 : 1;
  });
  if (status < 0) GTEST_SKIP() << "running as root and cannot become an unprivileged user";
  EXPECT_EQ(status, 0);
}

// The cases sit on both sides of each limit. At version 257, 99 bytes are truncated while 100 pass
// the header check and fail later with ResultFormatError; at 100 bytes, version 258 is already too
// new.
TEST_F(OpenConverterTest, RejectedHeaders) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t code;
  } cases[] = {
      {"3 bytes", {'Q', 'V', 'M'}, qvx::ResultHeaderTruncated},
      {"99 bytes", headerBytes("QVM", 257, 99), qvx::ResultHeaderTruncated},
      {"magic and 2 bytes", headerBytes("QVM", 257, 6), qvx::ResultHeaderTruncated},
      {"inside the codec block", headerBytes("QVX", 257, 90), qvx::ResultHeaderTruncated},
      {"empty file", {}, qvx::ResultHeaderTruncated},
      {"foreign magic", headerBytes("ABC", 257, 100), qvx::ResultBadMagic},
      {"fourth magic byte", headerBytes("QVM\x01", 257, 100), qvx::ResultBadMagic},
      {"version 258", headerBytes("QVM", 258, 100), qvx::ResultNewerVersion},
      {"version 2^32-1", headerBytes("QVX", 0xFFFFFFFFu, 100), qvx::ResultNewerVersion},
      // A valid header whose directories lie past the end of the file.
      {"header alone", headerBytes("QVM", 257, 100), qvx::ResultFormatError},
  };
  const int before = openDescriptors();
  for (const auto& c : cases) {
    EXPECT_EQ(open(write(c.bytes).c_str()), c.code) << c.what;
    EXPECT_EQ(out_, kSentinel) << c.what;
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(OpenConverterTest, NullOutputIsRefusedBeforeAnythingIsOpened) {
  const std::string path = write(headerBytes("QVM", 257, 100));
  // The file is readable but holds only a header, which would give ResultFormatError if it were
  // opened. ResultUserError therefore shows that the output pointer is checked first.
  EXPECT_EQ(OpenQVXConverter(path.c_str(), nullptr), qvx::ResultUserError);
  // With both arguments null the path decides, so the path check comes before the output check.
  EXPECT_EQ(OpenQVXConverter(nullptr, nullptr), qvx::ResultFileError);
}

TEST(OpenIndexCreatorTest, EachCallGivesANewCreator) {
  qvx::IndexCreator* first = nullptr;
  qvx::IndexCreator* second = nullptr;
  ASSERT_EQ(OpenQVXIDXCreator(&first), qvx::ResultOk);
  ASSERT_EQ(OpenQVXIDXCreator(&second), qvx::ResultOk);
  EXPECT_NE(first, nullptr);
  // The caller owns both creators and deletes each one, so a shared instance would be deleted
  // twice.
  EXPECT_NE(first, second);
  delete first;
  delete second;
  EXPECT_EQ(OpenQVXIDXCreator(nullptr), qvx::ResultUserError);
}

// Streams chosen by the test: an opener that refuses, or a stream whose
// reads fail from the n-th on.
class FailingStream final : public Stream {
 public:
  // aborted and reads point to variables outside the stream, because the stream may be destroyed
  // before the test looks at them.
  FailingStream(std::vector<std::uint8_t> bytes, int failAtRead, bool* aborted, int* reads)
      : inner_(std::move(bytes)), failAtRead_(failAtRead), aborted_(aborted), reads_(reads) {}
  void flush() override {}
  void close() override { inner_.close(); }
  void abort() noexcept override {
    *aborted_ = true;
    inner_.abort();
  }
  std::uint32_t seekRelative(std::int32_t d) override { return inner_.seekRelative(d); }
  // Opening only reads, so a write would surface as a file error.
  void write(const void*, std::uint32_t) override { throw FileError(); }
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    // Counts the failing read as well: with failAtRead 1 the first read throws, with 3 two succeed
    // and the third and all later ones throw.
    if (++*reads_ >= failAtRead_) throw FileError(FileCause::Generic, 5);
    return inner_.read(buffer, count);
  }
  std::uint32_t seekAbsolute(std::uint32_t p) override { return inner_.seekAbsolute(p); }
  std::uint32_t tell() override { return inner_.tell(); }

 private:
  MemoryStream inner_;
  int failAtRead_;
  bool* aborted_;
  int* reads_;
};

class ChosenOpener final : public StreamOpener {
 public:
  std::unique_ptr<Stream> openForReading(const char*) override {
    if (refuse) throw FileError(FileCause::AccessDenied);
    // The stream keeps pointers to this opener's members, so the opener must outlive the
    // converter. The tests declare it first, which makes it the last to be destroyed.
    return std::make_unique<FailingStream>(bytes, failAtRead, &aborted, &readsSeen);
  }
  std::unique_ptr<Stream> openForWriting(const char*) override { throw FileError(); }
  void replace(const char*, const char*) override { throw FileError(); }
  void remove(const char*) noexcept override {}

  bool refuse = false;
  std::vector<std::uint8_t> bytes;
  int failAtRead = 1000;
  bool aborted = false;
  int readsSeen = 0;
};

TEST(ConverterOpenTest, OpenerFailureIsFileError) {
  ChosenOpener opener;
  opener.refuse = true;
  Converter converter(opener);
  EXPECT_EQ(converter.open("anything"), qvx::ResultFileError);
}

// A first run with a limit too high to reach counts the reads of one open. The loop then repeats
// the open once for each of them, failing at read 1, 2 and so on, so the test follows the code if
// the number of reads changes.
TEST(ConverterOpenTest, EveryReadFailureAbortsTheStream) {
  // A header whose directories and state table lie inside the file: Open
  // reads the header, both directories and the state table before the model.
  std::vector<std::uint8_t> bytes = headerBytes("QVM", 257, 100);
  // Room for all the offsets below: one directory starts right after the 100-byte header, the
  // other 1,024 bytes later at 1124, and the state table at 3000.
  bytes.resize(4000, 0);
  encodeFixed32(bytes.data() + 48, 3000);  // stateTableOffset
  encodeFixed32(bytes.data() + 52, 2);     // stateTableCount
  encodeFixed32(bytes.data() + 56, 100);   // zipDirectoryOffset
  encodeFixed32(bytes.data() + 60, 1124);  // cityKeyDirectoryOffset
  int reads = 0;
  {
    ChosenOpener counting;
    counting.bytes = bytes;
    counting.failAtRead = 1 << 30;
    Converter converter(counting);
    converter.open("index");  // whatever the model gives; only the reads count here
    reads = counting.readsSeen;
  }
  // Guards the loop: an open that gave up after the header would leave too few reads to try.
  ASSERT_GT(reads, 3);
  for (int n = 1; n <= reads; ++n) {
    ChosenOpener opener;
    opener.bytes = bytes;
    opener.failAtRead = n;
    Converter converter(opener);
    EXPECT_EQ(converter.open("index"), qvx::ResultFileError) << "read " << n;
    EXPECT_TRUE(opener.aborted) << "read " << n;
    qvx::ResultCursor* cursor = nullptr;
    // After a failed open the converter stays unusable, and a query gives a code instead of
    // touching half-loaded tables.
    EXPECT_EQ(converter.AllStates(&cursor), qvx::ResultUnknownFailure);
  }
}

TEST(ConverterOpenTest, QueriesBeforeOpenAndASecondOpenAreRefused) {
  ChosenOpener opener;
  opener.bytes = headerBytes("QVM", 258, 100);
  Converter converter(opener);
  const char* text = nullptr;
  EXPECT_EQ(converter.CityOfZipCode("90210", &text), qvx::ResultUnknownFailure);
  EXPECT_EQ(converter.open("index"), qvx::ResultNewerVersion);
  // The first open failed, yet it still used up the converter's single attempt.
  EXPECT_EQ(converter.open("index"), qvx::ResultUnknownFailure);
  // A version that is too new is a refusal and not a read failure, so the stream is not aborted.
  EXPECT_FALSE(opener.aborted);
}

}  // namespace
}  // namespace qvx::internal
