// zip_records.h: the ZIP code records that every benchmark backend is built
// from, read from the CSV file of the bundled data.
#ifndef QVX_BENCH_ZIP_RECORDS_H
#define QVX_BENCH_ZIP_RECORDS_H

#include <cstddef>
#include <string>
#include <vector>

namespace qvx::bench {

// One row of the data. Texts are as the file has them (city names in mixed
// case); zipState is the ZIP code's own state, equal to state when the file
// has no zip_state column.
struct ZipRecord {
  std::string zip;
  std::string city;
  std::string state;
  std::string zipState;
};

// Reads a CSV file whose header row names the columns zip, city, state and
// optionally zip_state, in any order. Quoted fields (with doubled quotes),
// CRLF line ends and a byte-order mark are accepted. Throws
// std::runtime_error naming the file and line when the file cannot be read or
// a row lacks a column.
std::vector<ZipRecord> ReadZipCsv(const std::string& path);

// Every step-th record, so that a small slice still spans every state.
// REQUIRES: count > 0.
std::vector<ZipRecord> SliceRecords(const std::vector<ZipRecord>& records, std::size_t count);

// ASCII upper case of text; other bytes unchanged.
std::string UpperCase(const std::string& text);

}  // namespace qvx::bench

#endif  // QVX_BENCH_ZIP_RECORDS_H
