#include "boundary/result_cursor.h"

namespace qvx::internal {

std::uint32_t ResultCursor::MoveLast() noexcept {
  position_ = count_ > 0 ? count_ - 1 : 0;
  return position_;
}

int ResultCursor::Next(const char** text) noexcept {
  if (text == nullptr || position_ >= count_) return 0;
  *text = itemAt(position_);
  ++position_;
  return 1;
}

int ResultCursor::Prev(const char** text) noexcept {
  if (text == nullptr || position_ >= count_) return 0;
  *text = itemAt(position_);
  // Stepping back from item 0 parks the position past the end, so that the
  // next Prev or Next returns 0.
  position_ = position_ == 0 ? count_ : position_ - 1;
  return 1;
}

}  // namespace qvx::internal
