// record_source.h: the library's DataSource over validated input records.
#ifndef QVX_TOOLS_RECORD_SOURCE_H
#define QVX_TOOLS_RECORD_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvxconv.h"
#include "row_checker.h"

namespace qvxtool {

// Delivers the records once to ScanNext and once to LoadNext, in the same
// order. The texts handed out point into the records, which must outlive the
// source and stay unchanged while a build runs.
// REQUIRES: records.rows.size() <= qvx::kMaxIndexRecords.
class RecordSource final : public qvx::DataSource {
 public:
  explicit RecordSource(const InputRecords& records);

  std::uint32_t RecordCount() override;
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override;
  int ScanNext(const char** cityState, const char** city, const char** zip5) override;

  // The record that ScanNext or LoadNext delivered last (the one a refusal
  // of the library names), or null before the first.
  const InputRecord* lastDelivered() const { return last_; }

 private:
  const InputRecords& records_;
  const InputRecord* last_ = nullptr;
  std::size_t nextScan_ = 0;  // the pass cursors are independent of each other
  std::size_t nextLoad_ = 0;
};

}  // namespace qvxtool

#endif  // QVX_TOOLS_RECORD_SOURCE_H
