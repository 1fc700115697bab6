// RecordSource: the tests' DataSource over records held in memory, delivered
// twice as the creator asks for them, with hooks for sources that break the
// host's contract.
#ifndef QVX_TESTS_SUPPORT_RECORD_SOURCE_H
#define QVX_TESTS_SUPPORT_RECORD_SOURCE_H

#include <cstdint>
#include <optional>
#include <vector>

#include "qvxconv.h"
#include "support/source_row.h"

namespace qvx::internal::testing {

class RecordSource : public qvx::DataSource {
 public:
  explicit RecordSource(std::vector<SourceRow> rows) : rows(std::move(rows)) {}

  std::uint32_t RecordCount() override {
    ++countCalls;
    return reportedCount ? *reportedCount : static_cast<std::uint32_t>(rows.size());
  }
  int ScanNext(const char** cityState, const char** city, const char** zip5) override {
    ++scanCalls;
    if (scanPosition >= rows.size()) return 0;
    const SourceRow& row = rows[scanPosition++];
    *cityState = row.cityState.c_str();
    *city = row.city.c_str();
    *zip5 = row.zip.c_str();
    return 1;
  }
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override {
    ++loadCalls;
    if (loadPosition >= (loadOnly ? *loadOnly : rows.size())) return 0;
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
  std::size_t scanPosition = 0;
  std::size_t loadPosition = 0;
};

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_SUPPORT_RECORD_SOURCE_H
