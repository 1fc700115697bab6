// input_records.h: the good rows of a build's input, compact, in input
// order, with their city names in one buffer.
#ifndef QVX_HOST_BUILD_INPUT_RECORDS_H
#define QVX_HOST_BUILD_INPUT_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/build/fault_log.h"

namespace qvxhost {

// One good row (16 bytes): an index holds up to 65,535 of them, and the
// whole build of a large table should fit in the processor's caches. Its
// ZIP code and place are set through InputRecords::place.
struct InputRecord {
  std::uint32_t city;     // where the city's text starts in InputRecords::cities
  std::uint32_t line;     // the row's line, unless the place is far
  std::uint32_t zipFile;  // the ZIP code's number (bits 0-16), the row's file (17-31)
  char state[2];          // the city's state: two capitals
  char zipState[2];       // the ZIP code's own state: two capitals

  static constexpr std::uint32_t kZipBits = 17;
  // The five digits as a number.
  std::uint32_t zip() const { return zipFile & ((1u << kZipBits) - 1); }
};

// Rows in blocks of 4,096 (64 KB): growing moves no row and reserves no
// room ahead, so the rows and the city texts, growing side by side, touch
// one stretch of memory with no untouched room inside, which the build that
// follows reuses whole once they are freed.
class RowBlocks {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // REQUIRES: i < size().
  InputRecord& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const InputRecord& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }

  // Appends a row of zeros.
  void emplace_back();
  // Keeps the first count rows and frees the blocks no longer used.
  // REQUIRES: count <= size().
  void resize(std::size_t count);

 private:
  static constexpr unsigned kShift = 12;
  static constexpr std::size_t kBlockRows = std::size_t{1} << kShift;
  static constexpr std::size_t kMask = kBlockRows - 1;

  std::vector<std::unique_ptr<InputRecord[]>> blocks_;
  std::size_t size_ = 0;
};

// The rows and their city texts. A place that does not fit a record (a
// file numbered 32,767 or more, or a line from 4,294,967,295 on) is kept
// beside the rows instead, so every row knows where it came from.
class InputRecords {
 public:
  RowBlocks rows;
  std::string cities;  // city texts, trimmed, each followed by a NUL; rows may share one

  // The city of a row; valid while cities is unchanged.
  const char* city(const InputRecord& row) const { return cities.data() + row.city; }

  // Sets the ZIP number and the place of the row at position.
  // REQUIRES: position < rows.size(); zip <= 99999.
  void place(std::size_t position, std::uint32_t zip, Location at);
  // Where the row at position came from. REQUIRES: position < rows.size().
  Location location(std::size_t position) const;
  // The row at from, with its place, is copied to to.
  // REQUIRES: both below rows.size().
  void copy(std::size_t from, std::size_t to);
  // Keeps the first count rows. REQUIRES: count <= rows.size().
  void truncate(std::size_t count);

  // Empties them and gives their memory back to the allocator.
  void release();

 private:
  static constexpr std::uint32_t kFarFile = (1u << (32 - InputRecord::kZipBits)) - 1;
  static constexpr std::uint64_t kFarLine = 0xFFFFFFFF;
  static std::uint32_t fileOf(const InputRecord& row) {
    return row.zipFile >> InputRecord::kZipBits;
  }

  std::unordered_map<std::size_t, Location> far_;  // by position; a row's file is kFarFile
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_INPUT_RECORDS_H
