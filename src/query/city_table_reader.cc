/*
 * Finds city records by coded key, or reads them by number, through one shared window over the
 * table. Each path checks the record numbers against the table, makes the records resident, and
 * only then takes pointers into the window. checkedAttach must come first, since the checks use
 * the record count it sets.
 */
#include "query/city_table_reader.h"

#include <cstring>

#include "query/search_window.h"
#include "query/table_bounds.h"
#include "storage/coding.h"
#include "storage/table_layout.h"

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

void CityTableReader::checkedAttach(Stream& stream, std::uint32_t offset, std::uint32_t count) {
  // Checked before attaching, so a refused extent leaves the window as it was.
  requireTableExtent(offset, count, kCityRecordSize, kMaxTableRecords, kTableName);
  window_.attach(stream, offset, count, kCityRecordSize, kWindowRecords);
}

void CityTableReader::ensureRun(RecordRun run) {
  requireRunInTable(run.first, run.count, window_.recordCount(), kTableName);
  window_.ensure(run.first, run.count);
}

bool CityTableReader::find(const std::uint8_t* key, RecordRun run, std::uint32_t& record) {
  // An empty bucket holds no key: nothing to read.
  if (run.count == 0) return false;
  // The search below reads through resident, which needs its records loaded beforehand, so the
  // whole run is brought in first.
  ensureRun(run);
  const auto compare = [this, key](std::uint32_t r) {
    // The key is the left operand, so a positive result means it sorts after record r.
    const int cmp = std::memcmp(key, window_.resident(r) + kCityRecordKey, kCodedKeySize);
    return (cmp > 0) - (cmp < 0);
  };
  return searchResident(window_, compare, record);
}

bool CityTableReader::findZipRange(const std::uint8_t* key, RecordRun run, RecordRun& zips) {
  std::uint32_t record = 0;
  if (!find(key, run, record)) return false;
  // The fields are copied out of the window, so zips stays valid after later calls on the reader.
  zips = zipRunOf(window_.resident(record));
  return true;
}

bool CityTableReader::findStateIndex(const std::uint8_t* key, RecordRun run,
                                     std::uint32_t& stateIndex) {
  std::uint32_t record = 0;
  if (!find(key, run, record)) return false;
  stateIndex = window_.resident(record)[kCityRecordStateIndex];
  return true;
}

const std::uint8_t* CityTableReader::checkedRecordAt(std::uint32_t record) {
  requireRecordInTable(record, window_.recordCount(), kTableName);
  // This may move the window, so a pointer from an earlier call must not be used afterwards.
  window_.ensure(record, 1);
  return window_.resident(record);
}

RecordRun CityTableReader::zipRangeAt(std::uint32_t record) {
  return zipRunOf(checkedRecordAt(record));
}

std::uint32_t CityTableReader::stateIndexAt(std::uint32_t record) {
  return checkedRecordAt(record)[kCityRecordStateIndex];
}

}  // namespace qvx::internal
