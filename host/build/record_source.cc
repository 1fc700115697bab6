/*
 * Feeds the build's records to the library through two pull-style passes that share one record
 * array and one note of the latest location. The first LoadNext call past the end drops the array,
 * so the scan must be finished by then.
 */
#include "host/build/record_source.h"

#include <cassert>
#include <utility>

namespace qvxhost {

// The count comes from the member, because the parameter has already been moved from.
RecordSource::RecordSource(InputRecords records)
    : records_(std::move(records)), count_(static_cast<std::uint32_t>(records_.size())) {
  assert(records_.size() <= qvx::kMaxIndexRecords);
}

const InputRecord& RecordSource::deliver(std::size_t position) {
  last_ = records_[position].at();
  return records_[position];
}

int RecordSource::LoadNext(const char** zipState, const char** cityState, const char** city,
                           const char** zip5) {
  if (nextLoad_ >= records_.size()) {
    records_ = InputRecords();
    return 0;
  }
  const InputRecord& record = deliver(nextLoad_++);
  *zipState = record.zipState;
  *cityState = record.state;
  *city = records_.city(record);
  *zip5 = record.zip;
  return 1;
}

int RecordSource::ScanNext(const char** cityState, const char** city, const char** zip5) {
  if (nextScan_ >= records_.size()) return 0;
  const InputRecord& record = deliver(nextScan_++);
  *cityState = record.state;
  *city = records_.city(record);
  *zip5 = record.zip;
  return 1;
}

}  // namespace qvxhost
