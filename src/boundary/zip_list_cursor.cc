#include "boundary/zip_list_cursor.h"

#include "storage/coding.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {}  // namespace

std::uint32_t ZipListCursor::Fill(const RangeView& view, const ZipKeyConverter& converter) {
  source_ = &view;
  converter_ = &converter;
  reset(view.Count());
  return view.Count();
}

void ZipListCursor::Clear() {
  source_ = nullptr;
  reset(0);
}

const char* ZipListCursor::ItemAt(std::uint32_t p) noexcept {
  text_[0] = '\0';
  if (source_ == nullptr || p >= source_->Count()) return text_;
  std::uint32_t zip = decodeFixed32(source_->At(p));
  if (zip <= kMaxZip) {
    // What Format writes for a number of at most five digits, without its
    // detour through a signed decimal text.
    for (int i = 4; i >= 0; --i, zip /= 10) text_[i] = static_cast<char>('0' + zip % 10);
    text_[5] = '\0';
  } else if (!converter_->Format(&zip, text_)) {
    NumberKey().Format(zip, 32, text_);
  }
  return text_;
}

}  // namespace qvx::internal
