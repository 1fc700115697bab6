// CityTableReader: the CityTable, read through a window of 16 records.
//
// Records are 27 bytes (storage/table_layout.h), ascending by their 22-byte
// coded key compared as unsigned bytes. A find makes the directory's run
// resident with one ensure and searches it in memory.
//
// Pointers handed out point into the window and stay valid until the next
// call on this reader.
#ifndef QVX_QUERY_CITY_TABLE_READER_H
#define QVX_QUERY_CITY_TABLE_READER_H

#include <cstdint>

#include "query/in_place_window.h"
#include "query/lazy_image_stream.h"
#include "query/record_run.h"
#include "storage/stream.h"

namespace qvx::internal {

class CityTableReader {
 public:
  // Points the window at count records at offset of stream; reads nothing.
  // Raises FormatError when count passes kMaxTableRecords or the table would
  // end beyond 32-bit positions.
  void checkedAttach(Stream& stream, std::uint32_t offset, std::uint32_t count);
  // InPlaceWindow::readInPlaceFrom of the reader's window.
  void readInPlaceFrom(const LazyImageStream* source) { window_.readInPlaceFrom(source); }

  // The ZIPs-by-city run of the record whose key equals key (22 bytes),
  // searched among records run.first .. run.first + run.count - 1 (as a
  // directory entry gives them). Returns false and leaves zips alone when
  // the key is not there; an empty run is not searched. Raises FormatError
  // when the run lies outside the table or is cut short, MemoryError.
  bool findZipRange(const std::uint8_t* key, RecordRun run, RecordRun& zips);
  // The record's state index, found as findZipRange finds it.
  bool findStateIndex(const std::uint8_t* key, RecordRun run, std::uint32_t& stateIndex);

  // Field access by record number; the record is made resident first.
  // Raise FormatError for a record beyond the table or cut short.
  RecordRun zipRangeAt(std::uint32_t record);
  std::uint32_t stateIndexAt(std::uint32_t record);
  const std::uint8_t* checkedRecordAt(std::uint32_t record);

  // Makes records run.first .. run.first + run.count - 1 resident, so that
  // residentRecord can reach them without reading. Raises as findZipRange.
  void ensureRun(RecordRun run);
  // A record of the run that ensureRun made resident.
  // REQUIRES: record is resident.
  const std::uint8_t* residentRecord(std::uint32_t record) const {
    return window_.resident(record);
  }

  // What the window holds resident.
  const InPlaceWindow& window() const { return window_; }

 private:
  bool find(const std::uint8_t* key, RecordRun run, std::uint32_t& record);

  InPlaceWindow window_;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_CITY_TABLE_READER_H
