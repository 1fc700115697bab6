// sortRecords: the in-place sort of fixed-size records used for the record
// array and the builder's output tables.
//
// The sort is not stable, and the permutation it leaves among records that
// compare equal is part of the index file format: ZIP numbers inside a run
// of ZipsByCity or ZipsByState appear in the order this routine produces.
// Any change to it (thresholds, pivot choice, scan rules, the order in which
// equal maxima are picked) changes the bytes of index files. It is a
// quicksort with the middle element as pivot, a partition whose two scans
// both stop at elements equal to the pivot, an explicit stack that defers the
// longer part, and selection sort (last equal maximum wins) for ranges of at
// most 8 records. It allocates nothing.
//
// sortRecordsBy is the same routine over any comparison callable, so that hot
// callers can have their comparison inlined; sortRecords calls it with a
// RecordComparator.
#ifndef QVX_BUILDER_RECORD_SORT_H
#define QVX_BUILDER_RECORD_SORT_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "builder/record_comparator.h"

namespace qvx::internal {

// Ranges of at most this many records are sorted by selection.
inline constexpr std::uint32_t kSelectionSortLimit = 8;

// Sorts count records of width bytes at base. The comparator is always called
// with the pivot or the current maximum as its first argument.
// REQUIRES: base holds count * width bytes (base may be null when count < 2).
void sortRecords(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                 const RecordComparator& comparator);

// The same with compare(a, b) -> negative, 0 or positive as a
// RecordComparator's compare.
template <typename Compare>
void sortRecordsBy(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                   const Compare& compare);

// ---------------------------------------------------------------------------
// Implementation. Positions are byte offsets from base; ranges are inclusive.

namespace record_sort_detail {

// Enough for any count below 2^32: the longer part is always the one
// deferred, so each pushed range is at most half of the one before it.
inline constexpr int kStackSize = 64;

template <typename Compare>
class Sorter {
 public:
  Sorter(std::uint8_t* base, std::size_t width, const Compare& compare)
      : base_(base), width_(width), compare_(compare) {}

  void sort(std::size_t lo, std::size_t hi);

 private:
  std::int32_t compare(std::size_t a, std::size_t b) const {
    return compare_(base_ + a, base_ + b);
  }
  // Exchanges two records, eight bytes at a time and then byte by byte.
  void swap(std::size_t a, std::size_t b) {
    if (a == b) return;
    std::uint8_t* x = base_ + a;
    std::uint8_t* y = base_ + b;
    std::size_t i = 0;
    for (; i + 8 <= width_; i += 8) {
      std::uint64_t s, t;
      std::memcpy(&s, x + i, 8);
      std::memcpy(&t, y + i, 8);
      std::memcpy(x + i, &t, 8);
      std::memcpy(y + i, &s, 8);
    }
    for (; i < width_; ++i) {
      const std::uint8_t t = x[i];
      x[i] = y[i];
      y[i] = t;
    }
  }
  void selectionSort(std::size_t lo, std::size_t hi);

  std::uint8_t* const base_;
  const std::size_t width_;
  const Compare& compare_;
};

template <typename Compare>
void Sorter<Compare>::selectionSort(std::size_t lo, std::size_t hi) {
  while (hi > lo) {
    std::size_t max = lo;
    for (std::size_t p = lo + width_; p <= hi; p += width_) {
      if (compare(max, p) <= 0) max = p;  // the last of equal maxima wins
    }
    swap(max, hi);
    hi -= width_;
  }
}

template <typename Compare>
void Sorter<Compare>::sort(std::size_t lo, std::size_t hi) {
  struct Range {
    std::size_t lo;
    std::size_t hi;
  };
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

}  // namespace record_sort_detail

template <typename Compare>
void sortRecordsBy(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                   const Compare& compare) {
  if (count < 2 || width == 0) return;
  const std::size_t w = width;
  record_sort_detail::Sorter<Compare>(base, w, compare)
      .sort(0, (static_cast<std::size_t>(count) - 1) * w);
}

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_SORT_H
