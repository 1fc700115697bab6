#include "boundary/city_list_cursor.h"

#include "boundary/failure_mapper.h"
#include "boundary/translate_failure.h"
#include "common/failure.h"

namespace qvx::internal {

std::uint32_t CityListCursor::fill(const RangeView& view, std::uint32_t first,
                                   StoredKeyExpander& keys, KeyTextCache& texts) {
  first_ = first;
  texts_ = &texts;
  source_ = &view;
  keys_ = &keys;
  for (std::uint32_t p = 0; p < view.count(); ++p) {
    if (!texts.expand(keys, first + p, view.at(p), text_, nullptr)) {
      throw FormatError("stored city key cannot be expanded", "CityKeyTable");
    }
  }
  reset(view.count());
  return view.count();
}

void CityListCursor::clear() {
  source_ = nullptr;
  reset(0);
}

const char* CityListCursor::itemAt(std::uint32_t p) noexcept {
  text_[0] = '\0';
  if (source_ == nullptr || p >= source_->count()) return text_;
  // fill expanded every key, so the cache answers; Next and Prev cannot
  // report a failure, so any failure all the same gives the empty text.
  const std::int32_t failed = translateFailures(
      [&] { return texts_->expand(*keys_, first_ + p, source_->at(p), text_, nullptr) ? 0 : 1; },
      [](FailureKind) { return 1; });
  if (failed) text_[0] = '\0';
  return text_;
}

}  // namespace qvx::internal
