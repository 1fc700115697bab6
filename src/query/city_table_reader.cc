#include "query/city_table_reader.h"

#include <cstring>

#include "codec/name_codec.h"
#include "query/table_bounds.h"
#include "storage/coding.h"

namespace qvx::internal {
namespace {

constexpr const char* kTableName = "CityTable";

RecordRun zipRunOf(const std::uint8_t* record) {
  RecordRun run;
  run.first = decodeFixed16(record + kCityRecordZipFirst);
  run.count = decodeFixed16(record + kCityRecordZipCount);
  return run;
}

}  // namespace

void CityTableReader::Attach(Stream& stream, std::uint32_t offset, std::uint32_t count) {
  dropInPlaceRun();
  requireTableExtent(offset, count, kCityRecordSize, kMaxTableRecords, kTableName);
  attach(&stream, offset, count, kCityRecordSize, kWindowRecords);
}

int CityTableReader::Compare(std::uint32_t record) const {
  const int cmp = std::memcmp(key_, resident(record) + kCityRecordKey, kCodedKeySize);
  return (cmp > 0) - (cmp < 0);
}

void CityTableReader::EnsureRun(RecordRun run) {
  requireRunInTable(run.first, run.count, recordCount(), kTableName);
  ensure(run.first, run.count);
}

bool CityTableReader::find(const std::uint8_t* key, RecordRun run, std::uint32_t& record) {
  // An empty bucket holds no key: nothing to read.
  if (run.count == 0) return false;
  EnsureRun(run);
  SetKey(key);
  return BinarySearch(record);
}

bool CityTableReader::FindZipRange(const std::uint8_t* key, RecordRun run, RecordRun& zips) {
  std::uint32_t record = 0;
  if (!find(key, run, record)) return false;
  zips = zipRunOf(resident(record));
  return true;
}

bool CityTableReader::FindStateIndex(const std::uint8_t* key, RecordRun run,
                                     std::uint32_t& stateIndex) {
  std::uint32_t record = 0;
  if (!find(key, run, record)) return false;
  stateIndex = resident(record)[kCityRecordStateIndex];
  return true;
}

const std::uint8_t* CityTableReader::RecordAt(std::uint32_t record) {
  requireRecordInTable(record, recordCount(), kTableName);
  ensure(record, 1);
  return resident(record);
}

RecordRun CityTableReader::ZipRangeAt(std::uint32_t record) { return zipRunOf(RecordAt(record)); }

std::uint32_t CityTableReader::StateIndexAt(std::uint32_t record) {
  return RecordAt(record)[kCityRecordStateIndex];
}

}  // namespace qvx::internal
