// What the converter tests share: a data source over records held in
// memory, the bundled data read from its CSV file, index files built through
// the exported creator, and a temporary directory that cleans up after itself.
#ifndef QVX_TESTS_BOUNDARY_INDEX_FIXTURE_H
#define QVX_TESTS_BOUNDARY_INDEX_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qvxconv.h"

namespace qvx::testing {

struct Record {
  std::string zip;
  std::string city;
  std::string state;     // the city's state
  std::string zipState;  // the ZIP code's own state
};

inline Record record(std::string zip, std::string city, std::string state) {
  return {zip, city, state, state};
}

// Delivers records twice, as the creator asks for them.
class VectorSource final : public qvx::DataSource {
 public:
  explicit VectorSource(const std::vector<Record>& records) : records_(records) {}
  std::uint32_t RecordCount() override { return static_cast<std::uint32_t>(records_.size()); }
  int ScanNext(const char** cityState, const char** city, const char** zip5) override {
    if (scanned_ == records_.size()) return 0;
    const Record& r = records_[scanned_++];
    *cityState = r.state.c_str();
    *city = r.city.c_str();
    *zip5 = r.zip.c_str();
    return 1;
  }
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override {
    if (loaded_ == records_.size()) return 0;
    const Record& r = records_[loaded_++];
    *zipState = r.zipState.c_str();
    *cityState = r.state.c_str();
    *city = r.city.c_str();
    *zip5 = r.zip.c_str();
    return 1;
  }

 private:
  const std::vector<Record>& records_;
  std::size_t scanned_ = 0;
  std::size_t loaded_ = 0;
};

// The bundled data: zip,city,state with a header row and no quoting.
inline std::vector<Record> readBundledData() {
  std::ifstream in(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv");
  std::vector<Record> records;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    Record r;
    std::getline(fields, r.zip, ',');
    std::getline(fields, r.city, ',');
    std::getline(fields, r.state, ',');
    r.zipState = r.state;
    records.push_back(r);
  }
  return records;
}

// Builds an index at path through the exported creator; returns the
// creator's result.
inline std::int32_t buildIndex(const std::vector<Record>& records, const std::string& path,
                               qvx::DataDate date = {1, 7, 2005}) {
  qvx::IndexCreator* creator = nullptr;
  if (OpenQVXIDXCreator(&creator) != qvx::ResultOk) return -100;
  VectorSource source(records);
  const std::int32_t result = creator->CreateIndex(&source, &date, path.c_str(), nullptr, nullptr);
  delete creator;
  return result;
}

class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("qvx-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

struct ConverterDeleter {
  void operator()(qvx::Converter* converter) const { delete converter; }
};
using ConverterPtr = std::unique_ptr<qvx::Converter, ConverterDeleter>;

// The converter of the index at path, or null when it does not open.
inline ConverterPtr openIndex(const std::string& path, std::int32_t* code = nullptr) {
  qvx::Converter* converter = nullptr;
  const std::int32_t result = OpenQVXConverter(path.c_str(), &converter);
  if (code != nullptr) *code = result;
  return ConverterPtr(result == qvx::ResultOk ? converter : nullptr);
}

// Every item of a cursor, walked forward from the first. A walk that yields
// more items than Count says fails the test and stops, so a cursor that never
// ends cannot hang the test.
inline std::vector<std::string> items(qvx::ResultCursor* cursor) {
  std::vector<std::string> out;
  const std::uint32_t count = cursor->Count();
  cursor->MoveFirst();
  for (const char* text = nullptr; cursor->Next(&text);) {
    if (out.size() == count) {
      ADD_FAILURE() << "the forward walk passes Count (" << count << ")";
      break;
    }
    out.emplace_back(text);
  }
  return out;
}

// Every item of a cursor, walked backward from the last; bounded as items.
inline std::vector<std::string> itemsBackward(qvx::ResultCursor* cursor) {
  std::vector<std::string> out;
  const std::uint32_t count = cursor->Count();
  cursor->MoveLast();
  for (const char* text = nullptr; cursor->Prev(&text);) {
    if (out.size() == count) {
      ADD_FAILURE() << "the backward walk passes Count (" << count << ")";
      break;
    }
    out.emplace_back(text);
  }
  return out;
}

}  // namespace qvx::testing

#endif  // QVX_TESTS_BOUNDARY_INDEX_FIXTURE_H
