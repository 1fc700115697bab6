// input_records.h: the good rows of a build's input, as they were checked, in
// input order. The library reads these very texts: no row changes form
// between the check and the build.
#ifndef QVX_HOST_BUILD_INPUT_RECORDS_H
#define QVX_HOST_BUILD_INPUT_RECORDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/build/fault_log.h"

namespace qvxhost {

// One good row. Every text is NUL-terminated, ready for the library's
// DataSource.
struct InputRecord {
  Location at;                 // the file and line it came from
  std::string city;            // trimmed, never empty
  char zip[6] = {};            // five digits
  char state[3] = {};          // the city's state: two capitals
  char zipState[3] = {};       // the ZIP code's own state: two capitals
  bool stateFromCity = false;  // the state came from a military city name

  // The five digits as a number.
  std::uint32_t zipNumber() const;
};

using InputRecords = std::vector<InputRecord>;

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_INPUT_RECORDS_H
