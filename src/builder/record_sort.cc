#include "builder/record_sort.h"

#include <cassert>
#include <cstddef>

namespace qvx::internal {
namespace {

// Positions are byte offsets from base; ranges are inclusive (lo, hi).
struct Range {
  std::size_t lo;
  std::size_t hi;
};

// Enough for any count below 2^32: the longer part is always the one
// deferred, so each pushed range is at most half of the one before it.
constexpr int kStackSize = 64;

class Sorter {
 public:
  Sorter(std::uint8_t* base, std::size_t width, const RecordComparator& comparator)
      : base_(base), width_(width), comparator_(comparator) {}

  void sort(std::size_t lo, std::size_t hi);

 private:
  std::int32_t compare(std::size_t a, std::size_t b) const {
    return comparator_.compare(base_ + a, base_ + b);
  }
  void swap(std::size_t a, std::size_t b) {
    if (a == b) return;
    std::uint8_t* x = base_ + a;
    std::uint8_t* y = base_ + b;
    for (std::size_t i = 0; i < width_; ++i) {
      const std::uint8_t t = x[i];
      x[i] = y[i];
      y[i] = t;
    }
  }
  void selectionSort(std::size_t lo, std::size_t hi);

  std::uint8_t* const base_;
  const std::size_t width_;
  const RecordComparator& comparator_;
};

void Sorter::selectionSort(std::size_t lo, std::size_t hi) {
  while (hi > lo) {
    std::size_t max = lo;
    for (std::size_t p = lo + width_; p <= hi; p += width_) {
      if (compare(max, p) <= 0) max = p;  // the last of equal maxima wins
    }
    swap(max, hi);
    hi -= width_;
  }
}

void Sorter::sort(std::size_t lo, std::size_t hi) {
  const std::size_t w = width_;
  Range stack[kStackSize];
  int depth = 0;
  for (;;) {
    const std::size_t size = (hi - lo) / w + 1;
    bool continued = false;
    if (size <= kSelectionSortLimit) {
      selectionSort(lo, hi);
    } else {
      swap(lo + (size / 2) * w, lo);  // the middle element becomes the pivot at lo
      std::size_t loguy = lo;
      std::size_t higuy = hi + w;
      for (;;) {
        do {
          loguy += w;
        } while (loguy <= hi && compare(lo, loguy) > 0);
        do {
          higuy -= w;
        } while (higuy > lo && compare(lo, higuy) < 0);
        if (higuy < loguy) break;
        swap(loguy, higuy);
      }
      swap(lo, higuy);
      // Lower part lo .. higuy - w, upper part loguy .. hi. The lengths are
      // compared in bytes exactly as written, with signed differences (loguy
      // may stand one record past hi).
      const std::int64_t lowerBytes =
          static_cast<std::int64_t>(higuy) - 1 - static_cast<std::int64_t>(lo);
      const std::int64_t upperBytes =
          static_cast<std::int64_t>(hi) - static_cast<std::int64_t>(loguy);
      if (lowerBytes >= upperBytes) {
        if (lo + w < higuy) {
          assert(depth < kStackSize);
          stack[depth++] = {lo, higuy - w};
        }
        if (loguy < hi) {
          lo = loguy;
          continued = true;
        }
      } else {
        if (loguy < hi) {
          assert(depth < kStackSize);
          stack[depth++] = {loguy, hi};
        }
        if (lo + w < higuy) {
          hi = higuy - w;
          continued = true;
        }
      }
    }
    if (continued) continue;
    if (depth == 0) return;
    --depth;
    lo = stack[depth].lo;
    hi = stack[depth].hi;
  }
}

}  // namespace

void sortRecords(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                 const RecordComparator& comparator) {
  if (count < 2 || width == 0) return;
  const std::size_t w = width;
  Sorter(base, w, comparator).sort(0, (static_cast<std::size_t>(count) - 1) * w);
}

}  // namespace qvx::internal
