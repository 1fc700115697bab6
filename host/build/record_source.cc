#include "host/build/record_source.h"

#include <cassert>
#include <utility>

namespace qvxhost {

RecordSource::RecordSource(InputRecords records)
    : records_(std::move(records)), count_(static_cast<std::uint32_t>(records_.rows.size())) {
  assert(records_.rows.size() <= qvx::kMaxIndexRecords);
}

const InputRecord& RecordSource::deliver(std::size_t position) {
  last_ = records_.location(position);
  const InputRecord& record = records_.rows[position];
  std::uint32_t zip = record.zip();
  for (int i = 4; i >= 0; --i, zip /= 10) zip_[i] = static_cast<char>('0' + zip % 10);
  state_[0] = record.state[0];
  state_[1] = record.state[1];
  zipState_[0] = record.zipState[0];
  zipState_[1] = record.zipState[1];
  return record;
}

int RecordSource::LoadNext(const char** zipState, const char** cityState, const char** city,
                           const char** zip5) {
  if (nextLoad_ >= records_.rows.size()) {
    records_.release();
    return 0;
  }
  const InputRecord& record = deliver(nextLoad_++);
  *zipState = zipState_;
  *cityState = state_;
  *city = records_.city(record);
  *zip5 = zip_;
  return 1;
}

int RecordSource::ScanNext(const char** cityState, const char** city, const char** zip5) {
  if (nextScan_ >= records_.rows.size()) return 0;
  const InputRecord& record = deliver(nextScan_++);
  *cityState = state_;
  *city = records_.city(record);
  *zip5 = zip_;
  return 1;
}

}  // namespace qvxhost
