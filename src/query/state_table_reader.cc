/*
 * Loads the whole state table, checks its order, and then answers lookups from the resident
 * records. find locates a code by binary search, and the range methods decode a run of ZIPs or of
 * city keys from the record. load must have succeeded first, because no lookup reads the stream.
 */
#include "query/state_table_reader.h"

#include "common/failure.h"
#include "common/stored_text.h"
#include "query/search_window.h"
#include "query/table_bounds.h"
#include "storage/coding.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

constexpr const char* kTableName = "StateRecordTable";

// Both fields are 16 bits wide, so first and count are at most 65535; whether the run fits its
// table is not checked here.
RecordRun runAt(const std::uint8_t* record, std::uint32_t firstOffset, std::uint32_t countOffset) {
  RecordRun run;
  run.first = decodeFixed16(record + firstOffset);
  run.count = decodeFixed16(record + countOffset);
  return run;
}

}  // namespace

void StateTableReader::load(Stream& stream, std::uint32_t offset, std::uint32_t count) {
  requireTableExtent(offset, count, kStateRecordSize, kMaxStates, kTableName);
  window_.attach(stream, offset, count, kStateRecordSize, kWindowRecords);
  // The whole table must be resident at once: the loop below looks at r and r - 1 together, and
  // find searches only resident records.
  window_.ensure(0, count);
  // Codes are two capital letters, each record's above the one before.
  for (std::uint32_t r = 0; r < count; ++r) {
    const std::uint8_t* code = window_.resident(r) + kStateRecordCode;
    if (!isStoredStateByte(code[0]) || !isStoredStateByte(code[1])) {
      throw FormatError("state code is not two capital letters", kTableName);
    }
    const std::uint8_t* before = r > 0 ? window_.resident(r - 1) + kStateRecordCode : nullptr;
    // The binary search relies on strictly ascending codes, so equal ones are refused too: NJ
    // after NC passes, NJ after NJ or NY throws.
    if (before != nullptr &&
        (before[0] > code[0] || (before[0] == code[0] && before[1] >= code[1]))) {
      throw FormatError("state codes out of order", kTableName);
    }
  }
}

bool StateTableReader::find(const char* code, std::uint32_t& record) const {
  const auto* key = reinterpret_cast<const std::uint8_t*>(code);
  const auto compare = [this, key](std::uint32_t r) {
    const std::uint8_t* stored = window_.resident(r) + kStateRecordCode;
    // Just two bytes of the key are read, so code needs no terminator. For NJ against a stored NY
    // the N ties, then J below Y gives -1 and the search moves down.
    for (int i = 0; i < 2; ++i) {
      if (key[i] != stored[i]) return key[i] < stored[i] ? -1 : 1;
    }
    return 0;
  };
  return searchResident(window_, compare, record);
}

bool StateTableReader::findZipRange(const char* code, RecordRun& run) const {
  std::uint32_t record = 0;
  // A miss returns before run is written, so the caller's run keeps its value.
  if (!find(code, record)) return false;
  run = runAt(window_.resident(record), kStateRecordZipFirst, kStateRecordZipCount);
  return true;
}

bool StateTableReader::findKeyRange(const char* code, RecordRun& run) const {
  std::uint32_t record = 0;
  if (!find(code, record)) return false;
  run = runAt(window_.resident(record), kStateRecordCityFirst, kStateRecordCityCount);
  return true;
}

RecordRun StateTableReader::zipRangeAt(std::uint32_t record) const {
  return runAt(checkedRecordAt(record & 0xFFu), kStateRecordZipFirst, kStateRecordZipCount);
}

RecordRun StateTableReader::keyRangeAt(std::uint32_t record) const {
  return runAt(checkedRecordAt(record & 0xFFu), kStateRecordCityFirst, kStateRecordCityCount);
}

const std::uint8_t* StateTableReader::checkedRecordAt(std::uint32_t record) const {
  // load made records 0 .. recordCount() - 1 resident; a failed load leaves
  // nothing resident, and then no record exists for the reader.
  requireRecordInTable(record, window_.residentCount(), kTableName);
  return window_.resident(record);
}

}  // namespace qvx::internal
