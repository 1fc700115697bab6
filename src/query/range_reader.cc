/*
 * Attaches a window to one stored list and exposes a run of it through a single reused view.
 * checkedAttach has to come before range, which checks each run against the window's record count.
 */
#include "query/range_reader.h"

#include "query/table_bounds.h"
#include "storage/table_layout.h"

namespace qvx::internal {

void RangeReader::checkedAttach(Stream& stream, std::uint32_t offset, std::uint32_t count) {
  view_.reset(nullptr, 0, recordSize_);
  requireTableExtent(offset, count, recordSize_, kMaxTableRecords, "stored list");
  window_.attach(stream, offset, count, recordSize_, kWindowRecords);
}

const RangeView& RangeReader::range(std::uint32_t first, std::uint32_t count) {
  // Empty first: whatever fails below leaves no view into a released buffer.
  view_.reset(nullptr, 0, recordSize_);
  requireRunInTable(first, count, window_.recordCount(), "stored list");
  // An empty run needs no read, so what the window holds resident stays.
  if (count == 0) return view_;
  window_.ensure(first, count);
  view_.reset(window_.resident(first), count, recordSize_);
  return view_;
}

}  // namespace qvx::internal
