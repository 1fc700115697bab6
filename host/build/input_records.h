// input_records.h: the good rows of a build's input, as they were checked, in
// input order. The library reads these very texts: no row changes form
// between the check and the build.
//
// Layout: a build keeps tens of thousands of rows, and a fresh page costs a
// fault, so a row is a small fixed record and the cities lie one after the
// other in a single block of text instead of one allocation each.
#ifndef QVX_HOST_BUILD_INPUT_RECORDS_H
#define QVX_HOST_BUILD_INPUT_RECORDS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/build/fault_log.h"

namespace qvxhost {

// One good row, in 32 bytes. The codes are NUL-terminated, ready for the
// library's DataSource; the city is InputRecords::city(record), which holds
// no NUL (a row with a control byte is not a good row).
struct InputRecord {
  std::uint64_t line = 0;      // where it came from: the line
  std::uint32_t file = 0;      // and the input file
  std::uint32_t cityAt = 0;    // where the city's text starts in the city block
  char zip[6] = {};            // five digits
  char state[3] = {};          // the city's state: two capitals
  char zipState[3] = {};       // the ZIP code's own state: two capitals
  bool stateFromCity = false;  // the state came from a military city name

  Location at() const { return {file, line}; }
  void setAt(Location at) {
    file = at.file;
    line = at.line;
  }
  // The five digits as a number.
  std::uint32_t zipNumber() const;
};

class InputRecords {
 public:
  // Room for count records and textBytes of city text, reserved as address
  // space only: a page is touched when a row first lands on it.
  void reserve(std::size_t count, std::size_t textBytes);

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  InputRecord& operator[](std::size_t i) { return rows_[i]; }
  const InputRecord& operator[](std::size_t i) const { return rows_[i]; }
  std::vector<InputRecord>::const_iterator begin() const { return rows_.begin(); }
  std::vector<InputRecord>::const_iterator end() const { return rows_.end(); }

  // A new record at the end, its city empty.
  InputRecord& add();
  // Gives record i the city text; a text no longer than the one it replaces
  // takes its place. REQUIRES: city holds no NUL.
  void setCity(std::size_t i, std::string_view city);
  // The city of a record, NUL-terminated.
  const char* city(const InputRecord& record) const { return text_.data() + record.cityAt; }
  std::string_view cityView(const InputRecord& record) const { return city(record); }
  // Keeps the first count records.
  void truncate(std::size_t count) { rows_.resize(count); }

 private:
  // Copies the live cities to a fresh block when most of it is texts that
  // were replaced, so that a long run of repeated ZIP codes stays bounded.
  void compact();

  std::vector<InputRecord> rows_;
  std::string text_;           // every city, each followed by a NUL
  std::size_t deadBytes_ = 0;  // bytes of texts no record points at
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_INPUT_RECORDS_H
