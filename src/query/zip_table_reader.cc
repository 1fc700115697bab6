#include "query/zip_table_reader.h"

#include "query/table_bounds.h"
#include "storage/coding.h"

namespace qvx::internal {
namespace {

constexpr const char* kTableName = "ZipTable";
constexpr std::uint32_t kLow16 = 0xFFFFu;

}  // namespace

void ZipTableReader::Attach(Stream& stream, std::uint32_t offset, std::uint32_t count) {
  dropInPlaceRun();
  requireTableExtent(offset, count, kZipRecordSize, kMaxTableRecords, kTableName);
  attach(&stream, offset, count, kZipRecordSize, kWindowRecords);
}

int ZipTableReader::Compare(std::uint32_t record) const {
  const std::uint32_t zip = decodeFixed32(resident(record) + kZipRecordZip);
  return (key_ > zip) - (key_ < zip);
}

bool ZipTableReader::find(std::uint32_t zip, RecordRun run, std::uint32_t& record) {
  run.first &= kLow16;
  run.count &= kLow16;
  // An empty bucket holds no number: nothing to read.
  if (run.count == 0) return false;
  requireRunInTable(run.first, run.count, recordCount(), kTableName);
  ensure(run.first, run.count);
  SetKey(zip);
  return BinarySearch(record);
}

bool ZipTableReader::FindStateIndex(std::uint32_t zip, RecordRun run, std::uint32_t& stateIndex) {
  std::uint32_t record = 0;
  if (!find(zip, run, record)) return false;
  stateIndex = resident(record)[kZipRecordStateIndex];
  return true;
}

bool ZipTableReader::FindCityIndex(std::uint32_t zip, RecordRun run, std::uint32_t& cityIndex) {
  std::uint32_t record = 0;
  if (!find(zip, run, record)) return false;
  cityIndex = decodeFixed16(resident(record) + kZipRecordCityIndex);
  return true;
}

const std::uint8_t* ZipTableReader::RecordAt(std::uint32_t record) {
  record &= kLow16;
  requireRecordInTable(record, recordCount(), kTableName);
  ensure(record, 1);
  return resident(record);
}

std::uint32_t ZipTableReader::StateIndexAt(std::uint32_t record) {
  return RecordAt(record)[kZipRecordStateIndex];
}

std::uint32_t ZipTableReader::CityIndexAt(std::uint32_t record) {
  return decodeFixed16(RecordAt(record) + kZipRecordCityIndex);
}

}  // namespace qvx::internal
