/*
 * Checks a window that caches a run of consecutive fixed-size records from a stream: which records
 * it holds, how large its buffer is and how much it reads. tableImage writes records whose bytes
 * follow from their index, so expectRecordsIntact can tell whether a cached record is the right
 * one. CountingStream sits between window and source, which lets a test tell a hit from a reload.
 * A test attaches the window to a table, calls ensure for the records it wants and then looks at
 * the cached run; attaching again drops what was cached.
 */
#include "storage/record_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/failure.h"
#include "storage/file_stream.h"
#include "storage/memory_stream.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

constexpr std::uint32_t kBase = 13;  // bytes before record 0
constexpr std::uint32_t kRecordSize = 27;

// The sum wraps at 256: record 95 starts with 665 mod 256 = 153. As 7 is odd, the same offset
// holds different bytes in any two of the 100 records, so a load from the wrong index is noticed.
std::uint8_t byteOf(std::uint32_t record, std::uint32_t j) {
  return static_cast<std::uint8_t>(record * 7 + j);
}

// kBase filler bytes, then `stored` records of kRecordSize bytes.
std::vector<std::uint8_t> tableImage(std::uint32_t stored) {
  // Record 0 begins with byte 0, so a load that left out the base offset would start with 0xEE and
  // fail the comparison.
  std::vector<std::uint8_t> bytes(kBase, 0xEE);
  for (std::uint32_t i = 0; i < stored; ++i) {
    for (std::uint32_t j = 0; j < kRecordSize; ++j) bytes.push_back(byteOf(i, j));
  }
  return bytes;
}

// Counts the reads that reach the stream below.
class CountingStream : public Stream {
 public:
  explicit CountingStream(Stream& inner) : inner_(inner) {}
  void flush() override { inner_.flush(); }
  void close() override { inner_.close(); }
  void abort() noexcept override { inner_.abort(); }
  std::uint32_t seekRelative(std::int32_t d) override { return inner_.seekRelative(d); }
  void write(const void* data, std::uint32_t count) override { inner_.write(data, count); }
  std::uint32_t read(void* buffer, std::uint32_t count) override {
    // Counts the request before forwarding it, so a read that comes back short or throws still
    // counts at its full size.
    ++reads;
    bytesAsked += count;
    return inner_.read(buffer, count);
  }
  std::uint32_t seekAbsolute(std::uint32_t position) override {
    return inner_.seekAbsolute(position);
  }
  std::uint32_t tell() override { return inner_.tell(); }

  int reads = 0;
  std::uint64_t bytesAsked = 0;

 private:
  // Borrowed: the inner stream has to outlive this one, so the tests declare it first.
  Stream& inner_;
};

// An empty window passes, because the loop has no turns. A failed ASSERT ends only this helper,
// and the calling test goes on.
void expectRecordsIntact(const RecordWindow& window) {
  for (std::uint32_t i = window.firstCached(); i < window.firstCached() + window.cachedCount();
       ++i) {
    const std::uint8_t* record = window.recordAt(i);
    ASSERT_EQ(record, window.buffer() + (i - window.firstCached()) * kRecordSize);
    for (std::uint32_t j = 0; j < kRecordSize; ++j) ASSERT_EQ(record[j], byteOf(i, j)) << i;
  }
}

// One ensure(first, n) call and the state expected after it. The steps of a case share one window,
// so an expectation can depend on the steps before it.
struct EnsureStep {
  std::uint32_t first, n;
  // The expected capacities are the load size rounded up to a multiple of 64: 16 * 27 = 432 gives
  // 448, and 40 * 27 = 1080 gives 1088.
  std::uint32_t firstCached, cachedCount, capacity;
  std::uint64_t bytesRead;  // 0 for a hit
};

struct WindowCase {
  const char* name;
  std::uint32_t recordCount, windowSize;
  std::vector<EnsureStep> steps;
};

// 100 records of 27 bytes unless said otherwise.
const WindowCase kWindowCases[] = {
    {"first record loads a window", 100, 16, {{0, 1, 0, 16, 448, 432}}},
    {"last window moves back", 100, 16, {{95, 1, 84, 16, 448, 432}}},
    {"window inside run is a hit", 100, 16, {{0, 1, 0, 16, 448, 432}, {5, 3, 0, 16, 448, 0}}},
    {"n = 0 at the end of the run is a hit",
     100,
     16,
     {{20, 1, 20, 16, 448, 432}, {36, 0, 20, 16, 448, 0}, {20, 0, 20, 16, 448, 0}}},
    {"large load grows then shrinks the buffer",
     100,
     16,
     {{0, 40, 0, 40, 1088, 1080}, {90, 1, 84, 16, 448, 432}}},
    {"miss after miss reloads overlapping records",
     100,
     16,
     {{10, 1, 10, 16, 448, 432}, {30, 1, 30, 16, 448, 432}, {20, 1, 20, 16, 448, 432}}},
    {"small table is loaded whole", 10, 16, {{0, 10, 0, 10, 320, 270}, {3, 2, 0, 10, 320, 0}}},
    {"small table from any record", 10, 16, {{7, 1, 0, 10, 320, 270}}},
    {"the last record exactly", 100, 16, {{99, 1, 84, 16, 448, 432}, {100, 0, 84, 16, 448, 0}}},
};

TEST(RecordWindow, HitsMissesAndBufferSizes) {
  for (const WindowCase& c : kWindowCases) {
    SCOPED_TRACE(c.name);
    MemoryStream memory(tableImage(c.recordCount));
    CountingStream stream(memory);
    RecordWindow window;
    window.attach(&stream, kBase, c.recordCount, kRecordSize, c.windowSize);
    // A table smaller than the window caps it: 10 records with a window size of 16 give 10.
    EXPECT_EQ(window.windowRecords(), std::min(c.recordCount, c.windowSize));
    for (const EnsureStep& s : c.steps) {
      SCOPED_TRACE(::testing::Message() << "ensure(" << s.first << ", " << s.n << ")");
      const std::uint64_t before = stream.bytesAsked;
      window.ensure(s.first, s.n);
      EXPECT_EQ(window.firstCached(), s.firstCached);
      EXPECT_EQ(window.cachedCount(), s.cachedCount);
      EXPECT_EQ(window.bufferCapacity(), s.capacity);
      EXPECT_EQ(stream.bytesAsked - before, s.bytesRead);
      expectRecordsIntact(window);
    }
  }
}

TEST(RecordWindow, RecordSitsAtItsOffsetInTheShiftedWindow) {
  MemoryStream stream(tableImage(100));
  RecordWindow window;
  window.attach(&stream, kBase, 100, kRecordSize, 16);
  window.ensure(95, 1);
  // The window may not run past record 99, so it starts at 100 - 16 = 84, and record 95 is number
  // 95 - 84 = 11 in it.
  EXPECT_EQ(window.recordAt(95), window.buffer() + 11 * 27);
  EXPECT_EQ(window.recordAt(95)[0], byteOf(95, 0));
}

TEST(RecordWindow, SteadyLookupsKeepOneBuffer) {
  MemoryStream stream(tableImage(100));
  RecordWindow window;
  window.attach(&stream, kBase, 100, kRecordSize, 16);
  window.ensure(0, 1);
  const std::uint8_t* buffer = window.buffer();
  // Each lookup is a miss: the run moves from 0 to 50, then 84, then 17. Every load is 16 records
  // long, so one buffer can serve them all.
  for (std::uint32_t i : {50u, 99u, 17u}) {
    window.ensure(i, 1);
    EXPECT_EQ(window.buffer(), buffer);
  }
  expectRecordsIntact(window);
}

// The stored table ends early: the miss that reaches the missing bytes
// fails and leaves the window empty; the next miss reads the stream again.
TEST(RecordWindow, ShortTableFailsThenRetries) {
  qvx::internal::testing::TempDir dir;
  const std::string path = dir.file("table");
  qvx::internal::testing::writeBytes(path, tableImage(50));
  FileStream file(kReadMode);
  file.open(path.c_str());
  CountingStream stream(file);
  RecordWindow window;
  window.attach(&stream, kBase, 100, kRecordSize, 16);

  // Records 10 to 25 are stored, so this load works and gives the failure below something to drop.
  window.ensure(10, 1);
  EXPECT_THROW(window.ensure(60, 1), FormatError);
  EXPECT_EQ(window.cachedCount(), 0u);
  EXPECT_EQ(window.bufferCapacity(), 0u);
  EXPECT_EQ(window.buffer(), nullptr);
  // Records 40 to 49 are stored and 50 to 55 are not; a load that is only partly there fails as a
  // whole.
  EXPECT_THROW(window.ensure(40, 16), FormatError) << "crosses the stored end";

  // The rest of the table arrives; the same request now succeeds.
  std::vector<std::uint8_t> rest = tableImage(100);
  // Drops the filler and the first 50 records, leaving records 50 to 99 to follow the bytes
  // already in the file.
  rest.erase(rest.begin(), rest.begin() + kBase + 50 * kRecordSize);
  qvx::internal::testing::appendBytes(path, rest);
  const int readsBefore = stream.reads;
  window.ensure(60, 1);
  EXPECT_GT(stream.reads, readsBefore);
  EXPECT_EQ(window.firstCached(), 60u);
  expectRecordsIntact(window);
}

// Requests and headers that no sound file produces: each is a FormatError,
// leaves the window empty and never reads outside the table.
struct HostileCase {
  const char* name;
  std::uint32_t baseOffset, recordCount, recordSize, windowSize;
  std::uint32_t first, n;
};

// In 32 bits 0xFFFFFFFF + 2 is 1, which would look like a valid end. From base 0xFFFFFF00 only 256
// bytes remain below 2^32, while record 50 starts 1350 bytes in. In the last case 0x10000000 * 10
// fits in 32 bits, and only the 2713 stored bytes show that it is too much.
const HostileCase kHostileCases[] = {
    {"one record beyond the table", kBase, 100, kRecordSize, 16, 99, 2},
    {"first beyond the table", kBase, 100, kRecordSize, 16, 100, 1},
    {"first + n wraps around 2^32", kBase, 100, kRecordSize, 16, 0xFFFFFFFFu, 2},
    {"n alone beyond the table", kBase, 100, kRecordSize, 16, 0, 101},
    {"any record of an empty table", kBase, 0, kRecordSize, 16, 0, 1},
    {"offset of a record passes 2^32", 0xFFFFFF00u, 100, kRecordSize, 16, 50, 1},
    {"size of a load passes 2^32", 0, 4, 0x7FFFFFFFu, 16, 0, 1},
    {"count far beyond the stored bytes", kBase, 0x10000000u, 10, 16, 0, 0x10000000u},
};

TEST(RecordWindow, HostileRequestsAreFormatErrors) {
  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.name);
    MemoryStream memory(tableImage(100));
    CountingStream stream(memory);
    RecordWindow window;
    window.attach(&stream, kBase, 100, kRecordSize, 16);
    window.ensure(0, 1);
    // attach accepts the bad header without an error; the failure comes from ensure.
    window.attach(&stream, c.baseOffset, c.recordCount, c.recordSize, c.windowSize);
    const std::uint64_t before = stream.bytesAsked;
    EXPECT_THROW(window.ensure(c.first, c.n), FormatError);
    EXPECT_EQ(window.cachedCount(), 0u);
    EXPECT_EQ(window.buffer(), nullptr);
    // bytesAsked holds requested sizes, so an attempted load would show even if the stream
    // delivered little. One byte is tolerated, enough to probe whether the stored data reaches far
    // enough.
    EXPECT_LE(stream.bytesAsked - before, 1u) << "read before the request was refused";
  }
}

TEST(RecordWindow, RefusedRequestEmptiesAFullWindow) {
  MemoryStream stream(tableImage(100));
  RecordWindow window;
  window.attach(&stream, kBase, 100, kRecordSize, 16);
  window.ensure(84, 16);
  // 84 + 17 = 101 is one past the table. The refusal drops even the 16 valid records cached
  // before, so the next ensure has to load them again.
  EXPECT_THROW(window.ensure(84, 17), FormatError);
  EXPECT_EQ(window.cachedCount(), 0u);
  window.ensure(84, 16);
  expectRecordsIntact(window);
}

TEST(RecordWindow, EmptyTableAndReattach) {
  MemoryStream stream(tableImage(100));
  RecordWindow window;
  window.attach(&stream, kBase, 0, kRecordSize, 16);
  // Asking for no records of an empty table is valid and allocates no buffer.
  window.ensure(0, 0);
  EXPECT_EQ(window.cachedCount(), 0u);
  EXPECT_EQ(window.bufferCapacity(), 0u);

  window.attach(&stream, kBase, 100, kRecordSize, 16);
  window.ensure(3, 1);
  // Moving the base by ten records makes the old record 10 the new record 0, with first byte 10 *
  // 7 = 70. Records cached under the old numbering would be wrong.
  window.attach(&stream, kBase + 10 * kRecordSize, 90, kRecordSize, 16);
  EXPECT_EQ(window.cachedCount(), 0u) << "attach drops the cache";
  window.ensure(0, 1);
  EXPECT_EQ(window.recordAt(0)[0], byteOf(10, 0));
  window.release();
  EXPECT_EQ(window.buffer(), nullptr);
  EXPECT_EQ(window.firstCached(), 0u);
}

}  // namespace
}  // namespace qvx::internal
