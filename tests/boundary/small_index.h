// A small index built once per test program: a few cities in a few states,
// including a ZIP code whose own state differs from its city's (42223 lies
// in TN, its city in KY) and a state (KY) that owns no ZIP code.
#ifndef QVX_TESTS_BOUNDARY_SMALL_INDEX_H
#define QVX_TESTS_BOUNDARY_SMALL_INDEX_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "index_fixture.h"

namespace qvx::testing {

inline const std::vector<SourceRow>& smallRecords() {
  static const std::vector<SourceRow> records = {
      record("90210", "Beverly Hills", "CA"), record("90211", "Beverly Hills", "CA"),
      record("94105", "San Francisco", "CA"), record("10001", "New York", "NY"),
      record("10002", "New York", "NY"),      record("10003", "New York", "NY"),
      record("00501", "Holtsville", "NY"),    record("07001", "Avenel", "NJ"),
      record("07002", "Bayonne", "NJ"),       record("62701", "Springfield", "IL"),
      record("01101", "Springfield", "MA"),   record("65801", "Springfield", "MO"),
      record("37201", "Nashville", "TN"),     {"42223", "Fort Campbell", "KY", "TN"},
  };
  return records;
}

inline const qvx::DataDate kSmallDate = {1, 7, 2005};

// The file of the small index, built on first use and removed at exit.
inline const std::string& smallIndexPath() {
  static TempDir dir("small-index");
  static const std::string path = [] {
    const std::string p = dir.file("small.qvx");
    if (buildIndex(smallRecords(), p, kSmallDate) != qvx::CreateOk) return std::string();
    return p;
  }();
  return path;
}

}  // namespace qvx::testing

#endif  // QVX_TESTS_BOUNDARY_SMALL_INDEX_H
