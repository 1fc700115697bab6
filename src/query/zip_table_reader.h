// ZipTableReader: the ZipTable, read through a window of 16 records.
//
// Records are 7 bytes (storage/table_layout.h), ascending by their ZIP number
// as an unsigned 32-bit value. A find makes the directory's run resident with
// one ensure and searches it in memory. Record numbers, firsts and counts
// are 16-bit quantities: only their low 16 bits are used.
//
// Pointers handed out point into the window and stay valid until the next
// call on this reader.
#ifndef QVX_QUERY_ZIP_TABLE_READER_H
#define QVX_QUERY_ZIP_TABLE_READER_H

#include <cstdint>

#include "query/in_place_window.h"
#include "query/lazy_image_stream.h"
#include "query/record_run.h"
#include "storage/stream.h"

namespace qvx::internal {

class ZipTableReader {
 public:
  // Points the window at count records at offset of stream; reads nothing.
  // Raises FormatError when count passes kMaxTableRecords or the table would
  // end beyond 32-bit positions.
  void checkedAttach(Stream& stream, std::uint32_t offset, std::uint32_t count);
  // InPlaceWindow::readInPlaceFrom of the reader's window.
  void readInPlaceFrom(const LazyImageStream* source) { window_.readInPlaceFrom(source); }

  // The state index (or city index) of the record whose ZIP number is zip,
  // searched among the records of run (as a directory entry gives them).
  // Returns false and leaves the output alone when zip is not there; an empty
  // run is not searched. Raises FormatError when the run lies outside the
  // table or is cut short, MemoryError.
  bool findStateIndex(std::uint32_t zip, RecordRun run, std::uint32_t& stateIndex);
  bool findCityIndex(std::uint32_t zip, RecordRun run, std::uint32_t& cityIndex);

  // Field access by record number; the record is made resident first.
  // Raise FormatError for a record beyond the table or cut short.
  std::uint32_t stateIndexAt(std::uint32_t record);
  std::uint32_t cityIndexAt(std::uint32_t record);
  const std::uint8_t* checkedRecordAt(std::uint32_t record);

  // What the window holds resident.
  const InPlaceWindow& window() const { return window_; }

 private:
  bool find(std::uint32_t zip, RecordRun run, std::uint32_t& record);

  InPlaceWindow window_;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_ZIP_TABLE_READER_H
