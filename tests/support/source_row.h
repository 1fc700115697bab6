// SourceRow: one record of an index build as the tests write it, and the
// ZIP code tables of data/ read as such records.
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

// Every record of a ZIP code table of data/, in file order: a header row that
// begins zip,city,state, then one record a line with no quoted fields, each ZIP
// code in its city's state; further columns are ignored. Raises
// std::runtime_error when the file cannot be read, its header is not that one
// or a line holds a quote.
inline std::vector<SourceRow> readZipTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string line;
  std::getline(in, line);
  if (line.rfind("zip,city,state", 0) != 0) throw std::runtime_error("unexpected header");
  std::vector<SourceRow> records;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.find('"') != std::string::npos) throw std::runtime_error("quoted field in " + path);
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

// The bundled data, data/us-zipcodes.csv: what the default index is built from.
inline std::vector<SourceRow> readBundledData() {
  return readZipTable(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv");
}

// The 2018 table, data/sources/us-zipcodes-2018.csv (42,555 rows), which never
// changes: the tests that pin the bytes and progress of a whole build read it,
// so that a change of those figures is a change of the builder, not of the data.
inline std::vector<SourceRow> readPinnedData() {
  return readZipTable(std::string(QVX_DATA_DIR) + "/sources/us-zipcodes-2018.csv");
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_SUPPORT_SOURCE_ROW_H
