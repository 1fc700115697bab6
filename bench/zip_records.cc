/*
 * Loads ZIP records from a CSV file and offers the slicing and case folding that go with them.
 * ReadZipCsv cleans and splits one line at a time; the first line that is not empty fixes the
 * column positions, and later rows are copied through those positions.
 */
#include "zip_records.h"

#include <cassert>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qvx::bench {
namespace {

// Splits one CSV line into fields; a quoted field may hold commas and doubled
// quotes. A line end inside quotes is not supported (the data has none).
std::vector<std::string> SplitCsvLine(const std::string& line) {
  // Starting with one empty field means back() is always valid and the result is never empty. The
  // line a,,"b,c" gives three fields: a, an empty one, and b,c.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        // Skips the second quote of the pair, which would otherwise end the quoted part.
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
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The match is exact, including case; the first column of that name wins, and -1 means there is
// none.
int ColumnOf(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string UpperCase(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::vector<ZipRecord> ReadZipCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  std::vector<ZipRecord> records;
  std::vector<std::string> header;
  int zipColumn = -1, cityColumn = -1, stateColumn = -1, zipStateColumn = -1;
  std::size_t lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Binary mode leaves the CR of a CRLF line end in place, and getline removes only the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Left in place, the mark would become part of the first column's name and ColumnOf would not
    // find it.
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (line.empty()) continue;
    std::vector<std::string> fields = SplitCsvLine(line);
    if (header.empty()) {
      header = fields;
      zipColumn = ColumnOf(header, "zip");
      cityColumn = ColumnOf(header, "city");
      stateColumn = ColumnOf(header, "state");
      zipStateColumn = ColumnOf(header, "zip_state");
      if (zipColumn < 0 || cityColumn < 0 || stateColumn < 0) {
        throw std::runtime_error(path + ": the header row lacks zip, city or state");
      }
      continue;
    }
    // This check keeps the indexing below in range. Extra fields are accepted and ignored.
    if (fields.size() < header.size()) {
      std::ostringstream message;
      message << path << ":" << lineNumber << ": " << fields.size() << " fields, expected "
              << header.size();
      throw std::runtime_error(message.str());
    }
    ZipRecord record{fields[zipColumn], fields[cityColumn], fields[stateColumn], ""};
    record.zipState = zipStateColumn >= 0 ? fields[zipStateColumn] : record.state;
    records.push_back(std::move(record));
  }
  // The loop ends both at the end of the file and on a read error; bad() tells them apart.
  if (in.bad()) throw std::runtime_error("error while reading " + path);
  return records;
}

std::vector<ZipRecord> SliceRecords(const std::vector<ZipRecord>& records, std::size_t count) {
  assert(count > 0);
  if (records.size() <= count) return records;
  std::vector<ZipRecord> slice;
  slice.reserve(count);
  // The early return ensures a step of at least 1. For 10 records and a count of 4 the step is 2,
  // taking records 0, 2, 4 and 6.
  const std::size_t step = records.size() / count;
  for (std::size_t i = 0; i < records.size() && slice.size() < count; i += step) {
    slice.push_back(records[i]);
  }
  return slice;
}

}  // namespace qvx::bench
