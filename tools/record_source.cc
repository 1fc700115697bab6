/*
 * Feeds validated records to an index build in two passes, a scan and a load, each with its own
 * cursor. A call hands out one record's texts and returns 1, or returns 0 at the end of its pass.
 * Both passes note the file and line of the record just delivered.
 */
#include "record_source.h"

#include <cassert>
#include <utility>

namespace qvxtool {

// The count is taken from the member, since the parameter has already been moved from.
RecordSource::RecordSource(InputRecords records)
    : records_(std::move(records)), count_(static_cast<std::uint32_t>(records_.rows.size())) {
  assert(records_.rows.size() <= qvx::kMaxIndexRecords);
}

int RecordSource::LoadNext(const char** zipState, const char** cityState, const char** city,
                           const char** zip5) {
  // The end of the load pass releases the records, so the scan has to be finished by then.
  if (nextLoad_ >= records_.rows.size()) {
    records_.release();
    return 0;
  }
  const InputRecord& record = records_.rows[nextLoad_++];
  last_ = Location{record.file, record.line};
  *zipState = record.zipState;
  *cityState = record.state;
  *city = records_.city(record);
  *zip5 = record.zip;
  return 1;
}

int RecordSource::ScanNext(const char** cityState, const char** city, const char** zip5) {
  if (nextScan_ >= records_.rows.size()) return 0;
  const InputRecord& record = records_.rows[nextScan_++];
  last_ = Location{record.file, record.line};
  *cityState = record.state;
  *city = records_.city(record);
  *zip5 = record.zip;
  return 1;
}

}  // namespace qvxtool
