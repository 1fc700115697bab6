#include "record_source.h"

#include <cassert>

namespace qvxtool {

RecordSource::RecordSource(const std::vector<InputRecord>& records) : records_(records) {
  assert(records.size() <= kMaxRecords);
}

std::uint32_t RecordSource::RecordCount() { return static_cast<std::uint32_t>(records_.size()); }

int RecordSource::LoadNext(const char** zipState, const char** cityState, const char** city,
                           const char** zip5) {
  if (nextLoad_ >= records_.size()) return 0;
  const InputRecord& record = records_[nextLoad_++];
  last_ = &record;
  *zipState = record.zipState.c_str();
  *cityState = record.state.c_str();
  *city = record.city.c_str();
  *zip5 = record.zip.c_str();
  return 1;
}

int RecordSource::ScanNext(const char** cityState, const char** city, const char** zip5) {
  if (nextScan_ >= records_.size()) return 0;
  const InputRecord& record = records_[nextScan_++];
  last_ = &record;
  *cityState = record.state.c_str();
  *city = record.city.c_str();
  *zip5 = record.zip.c_str();
  return 1;
}

}  // namespace qvxtool
