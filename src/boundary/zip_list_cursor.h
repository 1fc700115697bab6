// ZipListCursor: the ZIP codes of a run of ZipsByState or ZipsByCity.
//
// fill checks that every stored number is a ZIP code (at most 99999; only
// a damaged file holds a larger one), so that such a number fails the query
// instead of reaching the host. It keeps the range reader's view and formats
// one ZIP number per Next or Prev into its own buffer, five digits
// zero-padded on the left.
#ifndef QVX_BOUNDARY_ZIP_LIST_CURSOR_H
#define QVX_BOUNDARY_ZIP_LIST_CURSOR_H

#include <cstdint>

#include "boundary/result_cursor.h"
#include "common/zip_key_converter.h"
#include "query/range_view.h"

namespace qvx::internal {

class ZipListCursor final : public ResultCursor {
 public:
  // Walks the records of view (4-byte ZIP numbers) from the first on.
  // view is borrowed: it must stay as it is while the cursor is walked (the
  // converter refills or clears the cursor whenever the view's reader
  // changes it). Returns the count. Raises FormatError when a number passes
  // kMaxZip; the cursor is then left for the caller to clear.
  std::uint32_t fill(const RangeView& view);
  void clear() override;

 private:
  const char* itemAt(std::uint32_t p) noexcept override;

  const RangeView* source_ = nullptr;
  char text_[kZipTextSize] = {};
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_ZIP_LIST_CURSOR_H
