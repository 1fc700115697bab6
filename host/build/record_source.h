// record_source.h: the library's DataSource over validated input records.
#ifndef QVX_HOST_BUILD_RECORD_SOURCE_H
#define QVX_HOST_BUILD_RECORD_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/build/fault_log.h"
#include "host/build/input_records.h"
#include "qvxconv.h"

namespace qvxhost {

// Delivers its records once to ScanNext and once to LoadNext, in the same
// order. The texts handed out are the records' own, valid until LoadNext
// reaches the end: the library reads no record after the load pass, so the
// records are freed then and the rest of the build reuses their memory.
// REQUIRES: records.rows.size() <= qvx::kMaxIndexRecords.
class RecordSource final : public qvx::DataSource {
 public:
  explicit RecordSource(InputRecords records);

  std::uint32_t RecordCount() override { return count_; }
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override;
  int ScanNext(const char** cityState, const char** city, const char** zip5) override;

  // Where the record that ScanNext or LoadNext delivered last came from (the
  // record a refusal of the library names); nullopt before the first.
  std::optional<Location> lastDelivered() const { return last_; }

 private:
  // Makes the record at position the one delivered last and returns it.
  const InputRecord& deliver(std::size_t position);

  InputRecords records_;
  std::uint32_t count_;
  std::optional<Location> last_;
  std::size_t nextScan_ = 0;  // the pass cursors are independent of each other
  std::size_t nextLoad_ = 0;
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_RECORD_SOURCE_H
