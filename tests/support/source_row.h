// SourceRow: one record of an index build as the tests write it, and the
// bundled data file read as such records.
#ifndef QVX_TESTS_SUPPORT_SOURCE_ROW_H
#define QVX_TESTS_SUPPORT_SOURCE_ROW_H

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvx::internal::testing {

struct SourceRow {
  std::string zip;
  std::string city;
  std::string cityState;  // the city's state
  std::string zipState;   // the ZIP code's own state
};

// A record whose ZIP code lies in its city's state.
inline SourceRow record(std::string zip, std::string city, std::string state) {
  return {std::move(zip), std::move(city), state, state};
}

// Every record of data/us-zipcodes.csv, in file order: a header row
// zip,city,state, then one record a line with no quoted fields, each ZIP code
// in its city's state. Raises std::runtime_error when the file cannot be read
// or its header is not that one.
inline std::vector<SourceRow> readBundledData() {
  const std::string path = std::string(QVX_DATA_DIR) + "/us-zipcodes.csv";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string line;
  std::getline(in, line);
  if (line.rfind("zip,city,state", 0) != 0) throw std::runtime_error("unexpected header");
  std::vector<SourceRow> records;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream fields(line);
    SourceRow r;
    std::getline(fields, r.zip, ',');
    std::getline(fields, r.city, ',');
    std::getline(fields, r.cityState, ',');
    r.zipState = r.cityState;
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_SUPPORT_SOURCE_ROW_H
