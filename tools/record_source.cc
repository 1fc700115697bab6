#include "record_source.h"

#include <cassert>

namespace qvxtool {

RecordSource::RecordSource(const InputRecords& records) : records_(records) {
  assert(records.rows.size() <= qvx::kMaxIndexRecords);
}

std::uint32_t RecordSource::RecordCount() {
  return static_cast<std::uint32_t>(records_.rows.size());
}

int RecordSource::LoadNext(const char** zipState, const char** cityState, const char** city,
                           const char** zip5) {
  if (nextLoad_ >= records_.rows.size()) return 0;
  const InputRecord& record = records_.rows[nextLoad_++];
  last_ = &record;
  *zipState = record.zipState;
  *cityState = record.state;
  *city = records_.city(record);
  *zip5 = record.zip;
  return 1;
}

int RecordSource::ScanNext(const char** cityState, const char** city, const char** zip5) {
  if (nextScan_ >= records_.rows.size()) return 0;
  const InputRecord& record = records_.rows[nextScan_++];
  last_ = &record;
  *cityState = record.state;
  *city = records_.city(record);
  *zip5 = record.zip;
  return 1;
}

}  // namespace qvxtool
