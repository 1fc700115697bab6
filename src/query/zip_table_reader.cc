/*
 * Looks up ZIP numbers in a sorted table of fixed-size records read through a window.
 * checkedAttach must come first. A lookup by number goes through find, which bounds-checks the
 * directory's run, makes it resident and searches it; the callers then read their field from the
 * record found. Access by record number goes through checkedRecordAt, which loads one record.
 */
#include "query/zip_table_reader.h"

#include "query/search_window.h"
#include "query/table_bounds.h"
#include "storage/coding.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

constexpr const char* kTableName = "ZipTable";
constexpr std::uint32_t kLow16 = 0xFFFFu;

}  // namespace

void ZipTableReader::checkedAttach(Stream& stream, std::uint32_t offset, std::uint32_t count) {
  requireTableExtent(offset, count, kZipRecordSize, kMaxTableRecords, kTableName);
  window_.attach(stream, offset, count, kZipRecordSize, kWindowRecords);
}

bool ZipTableReader::find(std::uint32_t zip, RecordRun run, std::uint32_t& record) {
  // Masking precedes the checks, so a count of 0x10000 becomes 0 and counts as an empty run.
  run.first &= kLow16;
  run.count &= kLow16;
  // An empty bucket holds no number: nothing to read.
  if (run.count == 0) return false;
  requireRunInTable(run.first, run.count, window_.recordCount(), kTableName);
  window_.ensure(run.first, run.count);
  // Gives 1, 0 or -1 by comparing, since an unsigned difference would wrap when zip is the
  // smaller.
  const auto compare = [this, zip](std::uint32_t r) {
    const std::uint32_t stored = decodeFixed32(window_.resident(r) + kZipRecordZip);
    return (zip > stored) - (zip < stored);
  };
  return searchResident(window_, compare, record);
}

bool ZipTableReader::findStateIndex(std::uint32_t zip, RecordRun run, std::uint32_t& stateIndex) {
  std::uint32_t record = 0;
  if (!find(zip, run, record)) return false;
  // The run is still resident from find, so no second ensure is needed.
  stateIndex = window_.resident(record)[kZipRecordStateIndex];
  return true;
}

bool ZipTableReader::findCityIndex(std::uint32_t zip, RecordRun run, std::uint32_t& cityIndex) {
  std::uint32_t record = 0;
  if (!find(zip, run, record)) return false;
  cityIndex = decodeFixed16(window_.resident(record) + kZipRecordCityIndex);
  return true;
}

const std::uint8_t* ZipTableReader::checkedRecordAt(std::uint32_t record) {
  record &= kLow16;
  requireRecordInTable(record, window_.recordCount(), kTableName);
  window_.ensure(record, 1);
  return window_.resident(record);
}

std::uint32_t ZipTableReader::stateIndexAt(std::uint32_t record) {
  return checkedRecordAt(record)[kZipRecordStateIndex];
}

std::uint32_t ZipTableReader::cityIndexAt(std::uint32_t record) {
  return decodeFixed16(checkedRecordAt(record) + kZipRecordCityIndex);
}

}  // namespace qvx::internal
