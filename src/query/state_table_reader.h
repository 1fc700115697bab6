// StateTableReader: the StateRecordTable, resident whole from load on.
//
// Records are 10 bytes (storage/table_layout.h), ascending by their two code
// bytes compared as unsigned bytes. Finds search in memory and never read the
// file. A table of 0 records is resident and empty: every find fails.
#ifndef QVX_QUERY_STATE_TABLE_READER_H
#define QVX_QUERY_STATE_TABLE_READER_H

#include <cstdint>

#include "query/in_place_window.h"
#include "query/record_run.h"
#include "storage/stream.h"

namespace qvx::internal {

class StateTableReader {
 public:
  // Makes the count records at offset of stream resident; stream must outlive
  // the reader's use. Raises FormatError when count passes kMaxStates,
  // the table is cut short, or a code is not two capital letters or not
  // above the one before it; MemoryError.
  void load(Stream& stream, std::uint32_t offset, std::uint32_t count);

  // The ZIPs-by-state run of the record whose code equals the two bytes at
  // code (compared as stored: callers upper-case first). Returns false and
  // leaves run alone when no record has that code. Never raises.
  bool findZipRange(const char* code, RecordRun& run) const;
  // The city-key run of the record with that code, likewise.
  bool findKeyRange(const char* code, RecordRun& run) const;

  // Field access by record number; only the low 8 bits of record are used
  // (a state index is 8 bits). Raise FormatError for a record beyond the table.
  RecordRun zipRangeAt(std::uint32_t record) const;
  RecordRun keyRangeAt(std::uint32_t record) const;
  // The whole record. Raises FormatError for a record beyond the table.
  // Valid as long as the reader (the table stays resident).
  const std::uint8_t* checkedRecordAt(std::uint32_t record) const;

  std::uint32_t recordCount() const { return window_.recordCount(); }

  // What the window holds resident.
  const InPlaceWindow& window() const { return window_; }

 private:
  bool find(const char* code, std::uint32_t& record) const;

  InPlaceWindow window_;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_STATE_TABLE_READER_H
