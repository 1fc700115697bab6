#include "boundary/city_list_cursor.h"

#include "boundary/failure_mapper.h"
#include "boundary/translate_failure.h"

namespace qvx::internal {

std::uint32_t CityListCursor::Fill(const RangeView& view, std::uint32_t first,
                                   const StoredKeyExpander& keys, KeyTextCache& texts) {
  first_ = first;
  texts_ = &texts;
  source_ = &view;
  keys_ = &keys;
  reset(view.Count());
  return view.Count();
}

void CityListCursor::Clear() {
  source_ = nullptr;
  reset(0);
}

const char* CityListCursor::ItemAt(std::uint32_t p) noexcept {
  text_[0] = '\0';
  if (source_ == nullptr || p >= source_->Count()) return text_;
  // Next and Prev cannot report a failure: a codec that fails (memory
  // exhausted while its decoder opens) gives the empty text too.
  const std::int32_t failed = translateFailures(
      [&] { return texts_->Expand(*keys_, first_ + p, source_->At(p), text_, nullptr) ? 0 : 1; },
      [](FailureKind) { return 1; });
  if (failed) text_[0] = '\0';
  return text_;
}

}  // namespace qvx::internal
