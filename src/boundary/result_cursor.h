// ResultCursor: the walk over the answers of one query that the converter
// hands to the host. This base holds the position and count and implements
// every operation of the public interface; each kind of cursor says how to
// produce the text of one item and how it is filled.
//
// Next and Prev hand out the item at the current position and only then
// move; past either end they return 0, write nothing and never read the file.
// A cursor belongs to its converter, which alone destroys it. One thread at a
// time.
#ifndef QVX_BOUNDARY_RESULT_CURSOR_H
#define QVX_BOUNDARY_RESULT_CURSOR_H

#include <cstdint>

#include "qvxconv.h"

namespace qvx::internal {

class ResultCursor : public qvx::ResultCursor {
 public:
  ResultCursor() = default;
  ResultCursor(const ResultCursor&) = delete;
  ResultCursor& operator=(const ResultCursor&) = delete;
  ~ResultCursor() override = default;

  std::uint32_t Count() noexcept override { return count_; }
  void MoveFirst() noexcept override { position_ = 0; }
  std::uint32_t MoveLast() noexcept override;
  int IsFirst() noexcept override { return count_ == 0 || position_ == 0; }
  int IsLast() noexcept override { return count_ != 0 && position_ == count_ - 1; }
  // A null text gets 0 and leaves the position alone.
  int Next(const char** text) noexcept override;
  int Prev(const char** text) noexcept override;

  // Forgets the items: count and position 0. Safe to walk afterwards.
  virtual void clear() = 0;

  std::uint32_t position() const { return position_; }

 protected:
  // The text of item p, terminated. REQUIRES: p < Count(). Never raises:
  // an item that cannot be produced is handed out as an empty text. The
  // text stays valid until the next itemAt or refill.
  virtual const char* itemAt(std::uint32_t p) noexcept = 0;
  // Starts a walk over count items.
  void reset(std::uint32_t count) {
    count_ = count;
    position_ = 0;
  }

 private:
  std::uint32_t position_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_RESULT_CURSOR_H
