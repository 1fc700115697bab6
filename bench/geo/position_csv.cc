/*
 * Turns a CSV table into rows by way of its header: the first line maps column names to indexes,
 * and each later line is split and its fields fetched by name. Reading goes line by line, so a
 * quoted field has to end on the line where it began. The first malformed line ends the reading
 * with a message.
 */
#include "position_csv.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>

namespace qvxhost::geo::bench {
namespace {

// Commas outside quotes separate fields, so there is always one field more than such commas, and
// an empty line gives a single empty field. For example, 1,"b,""c""", gives three fields: 1, then
// b,"c" and an empty one. A carriage return outside quotes is dropped, which takes care of Windows
// line ends.
std::vector<std::string> splitCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote must be tested before the closing one, or the first of the pair would
      // end the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// The number must fill the whole text: "12.5x", " 12.5" and an empty text all fail. from_chars
// ignores the locale, so the decimal sign is always a point.
bool parseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

}  // namespace

// Also false for a file that is missing or empty. Names must match exactly, including case.
bool hasPositionColumns(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  const std::vector<std::string> header = splitCsvLine(line);
  for (const char* needed : {"zip", "latitude", "longitude"}) {
    if (std::find(header.begin(), header.end(), needed) == header.end()) return false;
  }
  return true;
}

// Rows are appended, and those read before a bad line remain in the vector, so a caller should use
// them only when the returned text is empty.
std::string readPositionCsv(const std::string& path, std::vector<GeoRow>& rows) {
  std::ifstream in(path);
  if (!in) return path + ": cannot be read";
  std::string line;
  if (!std::getline(in, line)) return path + ": empty";
  std::map<std::string, std::size_t> column;
  const std::vector<std::string> header = splitCsvLine(line);
  // If a name occurs twice in the header, the later column wins.
  for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
  for (const char* needed : {"zip", "latitude", "longitude"}) {
    if (!column.count(needed)) return path + ": the header names no column " + needed;
  }
  // An absent optional column and a line too short to reach the column both give an empty text.
  auto field = [&](const std::vector<std::string>& fields, const char* name) -> std::string {
    const auto it = column.find(name);
    return it != column.end() && it->second < fields.size() ? fields[it->second] : std::string();
  };
  for (int number = 2; std::getline(in, line); ++number) {
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> fields = splitCsvLine(line);
    const std::string where = path + ":" + std::to_string(number) + ": ";
    GeoRow row;
    const std::string zip = field(fields, "zip");
    // Leading zeros vanish in the number: "00501" is stored as 501. The limit of five characters
    // is checked on the text, not on the value.
    const auto [stop, error] = std::from_chars(zip.data(), zip.data() + zip.size(), row.zip);
    if (zip.empty() || zip.size() > 5 || error != std::errc() || stop != zip.data() + zip.size()) {
      return where + "bad ZIP code";
    }
    for (auto [name, target] :
         {std::pair{"latitude", &row.latitude}, {"longitude", &row.longitude}}) {
      const std::string text = field(fields, name);
      double value = 0;
      // Leaves the coordinate at the default of GeoRow, which marks it as missing.
      if (text.empty()) continue;
      if (!parseNumber(text, value)) return where + "bad " + name;
      *target = value;
    }
    row.state = field(fields, "state");
    row.county = field(fields, "county");
    row.countyFips = field(fields, "county_fips");
    rows.push_back(std::move(row));
  }
  return {};
}

}  // namespace qvxhost::geo::bench
