// RangeReader: makes a run of one stored list resident and hands it out as a
// RangeView. The converter keeps three: over CityKeyTable (22-byte keys),
// ZipsByState and ZipsByCity (4-byte ZIP numbers).
//
// The reader owns its one view; every range replaces what the view shows.
#ifndef QVX_QUERY_RANGE_READER_H
#define QVX_QUERY_RANGE_READER_H

#include <cstdint>

#include "query/in_place_window.h"
#include "query/lazy_image_stream.h"
#include "query/range_view.h"
#include "storage/stream.h"

namespace qvx::internal {

class RangeReader {
 public:
  explicit RangeReader(std::uint32_t recordSize) : recordSize_(recordSize) {}

  // Points the window at count records at offset of stream; reads nothing.
  // The view becomes empty. Raises FormatError when count passes
  // kMaxTableRecords or the list would end beyond 32-bit positions.
  void checkedAttach(Stream& stream, std::uint32_t offset, std::uint32_t count);
  // InPlaceWindow::readInPlaceFrom of the reader's window.
  void readInPlaceFrom(const LazyImageStream* source) { window_.readInPlaceFrom(source); }

  // Makes records first .. first + count - 1 resident and returns the view
  // of them. Raises FormatError when the run lies outside the list or the
  // file is cut short, MemoryError; the view is then empty.
  const RangeView& range(std::uint32_t first, std::uint32_t count);

  // The view of the last range (empty before the first and after a failure).
  const RangeView& view() const { return view_; }

  // What the window holds resident.
  const InPlaceWindow& window() const { return window_; }

 private:
  std::uint32_t recordSize_;
  InPlaceWindow window_;
  RangeView view_;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_RANGE_READER_H
