// The builder tests' smallest data: five records in three states.
#ifndef QVX_TESTS_BUILDER_FIVE_ROWS_H
#define QVX_TESTS_BUILDER_FIVE_ROWS_H

#include <vector>

#include "support/source_row.h"

namespace qvx::internal::testing {

// A row whose ZIP code lies in its city's state.
inline SourceRow row(const char* zip, const char* city, const char* state) {
  return record(zip, city, state);
}

// Five records, three states (NJ with two cities, NY and PA with one each),
// four cities.
inline std::vector<SourceRow> fiveRows() {
  return {row("10001", "NEW YORK", "NY"), row("10002", "NEW YORK", "NY"),
          row("07001", "AVENEL", "NJ"), row("07002", "BAYONNE", "NJ"),
          row("19019", "PHILADELPHIA", "PA")};
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_BUILDER_FIVE_ROWS_H
