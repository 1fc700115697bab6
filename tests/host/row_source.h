// RowSource: a host's DataSource over a fixed table of rows, each ZIP code in
// its city's state. The rows are borrowed and must outlive the source.
#ifndef QVX_TESTS_HOST_ROW_SOURCE_H
#define QVX_TESTS_HOST_ROW_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "qvxconv.h"

namespace qvxhost {

struct Row {
  const char* zip;
  const char* city;
  const char* state;
};

class RowSource final : public qvx::DataSource {
 public:
  explicit RowSource(std::span<const Row> rows) : rows_(rows) {}

  std::uint32_t RecordCount() override { return static_cast<std::uint32_t>(rows_.size()); }
  int ScanNext(const char** cityState, const char** city, const char** zip5) override {
    if (scanned_ == rows_.size()) return 0;
    const Row& r = rows_[scanned_++];
    *cityState = r.state;
    *city = r.city;
    *zip5 = r.zip;
    return 1;
  }
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override {
    if (loaded_ == rows_.size()) return 0;
    const Row& r = rows_[loaded_++];
    *zipState = r.state;
    *cityState = r.state;
    *city = r.city;
    *zip5 = r.zip;
    return 1;
  }

 private:
  std::span<const Row> rows_;
  std::size_t scanned_ = 0;
  std::size_t loaded_ = 0;
};

}  // namespace qvxhost

#endif  // QVX_TESTS_HOST_ROW_SOURCE_H
