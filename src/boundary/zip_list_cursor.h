// ZipListCursor: the ZIP codes of a run of ZipsByState or ZipsByCity.
//
// It copies nothing at fill time: it keeps the range reader's view and
// formats one ZIP number per Next or Prev into its own buffer, five digits
// zero-padded on the left. A stored number of more than five digits (only a
// damaged file holds one) is handed out as its full decimal text, as
// NumberKey::Format writes it, so the host sees what the file holds.
#ifndef QVX_BOUNDARY_ZIP_LIST_CURSOR_H
#define QVX_BOUNDARY_ZIP_LIST_CURSOR_H

#include <cstdint>

#include "boundary/result_cursor.h"
#include "common/number_key.h"
#include "common/zip_key_converter.h"
#include "query/range_view.h"

namespace qvx::internal {

class ZipListCursor final : public ResultCursor {
 public:
  // Walks the records of view (4-byte ZIP numbers) from the first on.
  // view and converter are borrowed: view must stay as it is while the
  // cursor is walked (the converter refills or clears the cursor whenever
  // the view's reader changes it). Returns the count.
  std::uint32_t Fill(const RangeView& view, const ZipKeyConverter& converter);
  void Clear() override;

 private:
  const char* ItemAt(std::uint32_t p) noexcept override;

  const RangeView* source_ = nullptr;
  const ZipKeyConverter* converter_ = nullptr;
  // Five digits need kZipTextSize bytes; the full text of a larger number
  // needs kNumberTextSize.
  char text_[kNumberTextSize] = {};
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_ZIP_LIST_CURSOR_H
