#include "boundary/zip_list_cursor.h"

#include "storage/coding.h"

namespace qvx::internal {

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
  const std::uint32_t zip = decodeFixed32(source_->At(p));
  if (!converter_->Format(&zip, text_)) NumberKey().Format(zip, 32, text_);
  return text_;
}

}  // namespace qvx::internal
