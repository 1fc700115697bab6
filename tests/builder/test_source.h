// DataSources for build tests: records held in memory, with hooks for
// sources that break the host's contract, and a reader for the bundled CSV
// file (columns zip,city,state; the ZIP code's own state is the city's).
#ifndef QVX_TESTS_BUILDER_TEST_SOURCE_H
#define QVX_TESTS_BUILDER_TEST_SOURCE_H

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvxconv.h"

namespace qvx::internal::testing {

struct SourceRow {
  std::string zip;
  std::string city;
  std::string cityState;
  std::string zipState;
};

class TestSource : public DataSource {
 public:
  explicit TestSource(std::vector<SourceRow> rows) : rows(std::move(rows)) {}

  std::uint32_t RecordCount() override {
    ++countCalls;
    return reportedCount ? *reportedCount : static_cast<std::uint32_t>(rows.size());
  }
  int ScanNext(const char** cityState, const char** city, const char** zip5) override {
    ++scanCalls;
    if (scanPosition >= scanLimit()) return 0;
    const SourceRow& row = rows[scanPosition++];
    *cityState = row.cityState.c_str();
    *city = row.city.c_str();
    *zip5 = row.zip.c_str();
    return 1;
  }
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override {
    ++loadCalls;
    if (loadPosition >= loadLimit()) return 0;
    const SourceRow& row = rows[loadPosition++];
    *zipState = nullTexts ? nullptr : row.zipState.c_str();
    *cityState = row.cityState.c_str();
    *city = row.city.c_str();
    *zip5 = row.zip.c_str();
    return 1;
  }

  std::vector<SourceRow> rows;
  // When set, RecordCount reports this instead of the number of rows.
  std::optional<std::uint32_t> reportedCount;
  // When set, the second pass delivers only this many rows.
  std::optional<std::size_t> loadOnly;
  // The second pass hands out a null ZSTATE pointer.
  bool nullTexts = false;
  int countCalls = 0, scanCalls = 0, loadCalls = 0;

 private:
  std::size_t scanLimit() const { return rows.size(); }
  std::size_t loadLimit() const { return loadOnly ? *loadOnly : rows.size(); }
  std::size_t scanPosition = 0;
  std::size_t loadPosition = 0;
};

// A row whose ZIP code lies in its city's state.
inline SourceRow row(const char* zip, const char* city, const char* state) {
  return {zip, city, state, state};
}

// Five records, three states (NJ with two cities, NY and PA with one each),
// four cities.
inline std::vector<SourceRow> fiveRows() {
  return {row("10001", "NEW YORK", "NY"), row("10002", "NEW YORK", "NY"),
          row("07001", "AVENEL", "NJ"), row("07002", "BAYONNE", "NJ"),
          row("19019", "PHILADELPHIA", "PA")};
}

// Rows of a CSV file with the header zip,city,state and no quoted fields.
inline std::vector<SourceRow> readZipCsv(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string line;
  std::getline(in, line);
  if (line.rfind("zip,city,state", 0) != 0) throw std::runtime_error("unexpected header");
  std::vector<SourceRow> rows;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream fields(line);
    SourceRow row;
    std::getline(fields, row.zip, ',');
    std::getline(fields, row.city, ',');
    std::getline(fields, row.cityState, ',');
    row.zipState = row.cityState;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_BUILDER_TEST_SOURCE_H
