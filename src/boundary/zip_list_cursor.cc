/*
 * Checks a whole run of ZIP numbers up front, then formats one at a time into a single buffer that
 * each call overwrites.
 */
#include "boundary/zip_list_cursor.h"

#include "common/failure.h"
#include "storage/coding.h"
#include "storage/table_layout.h"

namespace qvx::internal {

std::uint32_t ZipListCursor::fill(const RangeView& view) {
  for (std::uint32_t p = 0; p < view.count(); ++p) {
    if (decodeFixed32(view.at(p)) > kMaxZip) throw FormatError("ZIP number beyond 99999");
  }
  // Reached only when every number passed, so a throw leaves the earlier view and count in place.
  source_ = &view;
  reset(view.count());
  return view.count();
}

void ZipListCursor::clear() {
  source_ = nullptr;
  reset(0);
}

const char* ZipListCursor::itemAt(std::uint32_t p) noexcept {
  text_[0] = '\0';
  if (source_ == nullptr || p >= source_->count()) return text_;
  // fill saw every number at most kMaxZip: five digits.
  std::uint32_t zip = decodeFixed32(source_->at(p));
  // Digits fill from the right, so 501 becomes 00501.
  for (int i = 4; i >= 0; --i, zip /= 10) text_[i] = static_cast<char>('0' + zip % 10);
  text_[5] = '\0';
  return text_;
}

}  // namespace qvx::internal
