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
// RecordComparator. sortCheapRecordsBy is the same routine again, exchange
// for exchange, whose partition finds the records to exchange by comparing a
// block of records at a time without a branch on each comparison; it may
// compare records past those a scan would reach, so it suits records whose
// comparison costs a few instructions.
//
// Reference path: sortRecords (through a RecordComparator) serves the record
// array and the tests; the table builder sorts packed numbers with
// sortRecordsBy and sortCheapRecordsBy, which the tests check against it.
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
// The widest records sortCheapRecordsBy takes.
inline constexpr std::uint32_t kMaxCheapWidth = 32;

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

// REQUIRES: width <= kMaxCheapWidth.
template <typename Compare>
void sortCheapRecordsBy(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                        const Compare& compare);

// ---------------------------------------------------------------------------
// Implementation. Positions are byte offsets from base; ranges are inclusive.

namespace record_sort_detail {

// Enough for any count below 2^32: the longer part is always the one
// deferred, so each pushed range is at most half of the one before it.
inline constexpr int kStackSize = 64;

// How the partition finds the records to exchange: by scans that compare
// one record per step and branch on each comparison, or from lists of stops
// filled a block at a time (see Stops).
enum class Scan { kEach, kBlock };

// The positions, in scan order, at which one of the partition's scans would
// stop, filled up to kBlockRecords at a time without a branch per record.
// Up: the positions whose record the pivot does not sort after; down: those
// whose record the pivot does not sort before.
//
// Between two exchanges the scans only pass records that no exchange has
// touched yet (those strictly between the last two exchanged positions), so
// stops found from the records as they were stay right until the scan that
// would reach them, as long as they lie before the last exchanged position
// on the scan's other side; past it the scan stops at that position (which
// holds a record that stops it), or at the range's end.
template <bool kUp, std::size_t kWidth>
class Stops {
 public:
  static constexpr std::size_t kBlockRecords = 64;

  Stops(std::size_t first, std::size_t width) : next_(first), width_(width) {}

  // The next stop before bound (in scan order), or bound when there is none;
  // isStop(p) tells whether the record at p stops the scan. A stop that is
  // returned is used up.
  template <typename IsStop>
  std::size_t take(std::size_t bound, const IsStop& isStop) {
    while (head_ == count_ && before(next_, bound)) fill(bound, isStop);
    if (head_ == count_ || !before(positions_[head_], bound)) return bound;
    return positions_[head_++];
  }

 private:
  static bool before(std::size_t a, std::size_t b) { return kUp ? a < b : a > b; }

  std::size_t width() const { return kWidth != 0 ? kWidth : width_; }

  // The records from next_ on, up to kBlockRecords of them, before bound.
  template <typename IsStop>
  void fill(std::size_t bound, const IsStop& isStop) {
    head_ = count_ = 0;
    const std::size_t w = width();
    const std::size_t ahead = (kUp ? bound - next_ : next_ - bound) / w;
    const std::size_t records = ahead < kBlockRecords ? ahead : kBlockRecords;
    for (std::size_t i = 0; i < records; ++i) {
      positions_[count_] = next_;
      count_ += isStop(next_) ? 1 : 0;
      next_ = kUp ? next_ + w : next_ - w;
    }
  }

  std::size_t positions_[kBlockRecords];
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::size_t next_;  // the next position to look at
  const std::size_t width_;
};

// kWidth: the width of every record when it is known when compiling (the
// same steps, with the arithmetic on positions done by shifts), else 0.
template <typename Compare, Scan kScan, std::size_t kWidth>
class Sorter {
 public:
  Sorter(std::uint8_t* base, std::size_t width, const Compare& compare)
      : base_(base), width_(width), compare_(compare) {}

  void sort(std::size_t lo, std::size_t hi);

 private:
  std::size_t width() const { return kWidth != 0 ? kWidth : width_; }
  std::int32_t compare(std::size_t a, std::size_t b) const {
    return compare_(base_ + a, base_ + b);
  }
  // Exchanges two records, eight bytes at a time and then byte by byte.
  void swap(std::size_t a, std::size_t b) {
    if (a == b) return;
    std::uint8_t* x = base_ + a;
    std::uint8_t* y = base_ + b;
    const std::size_t w = width();
    std::size_t i = 0;
    for (; i + 8 <= w; i += 8) {
      std::uint64_t s, t;
      std::memcpy(&s, x + i, 8);
      std::memcpy(&t, y + i, 8);
      std::memcpy(x + i, &t, 8);
      std::memcpy(y + i, &s, 8);
    }
    for (; i < w; ++i) {
      const std::uint8_t t = x[i];
      x[i] = y[i];
      y[i] = t;
    }
  }
  void selectionSort(std::size_t lo, std::size_t hi);
  // Partitions lo + width .. hi around the pivot at lo: on return the
  // records before higuy (after lo) do not sort after the pivot, those from
  // loguy on do not sort before it, and higuy < loguy.
  void partition(std::size_t lo, std::size_t hi, std::size_t& loguy, std::size_t& higuy);
  void partitionByBlocks(std::size_t lo, std::size_t hi, std::size_t& loguy, std::size_t& higuy);

  std::uint8_t* const base_;
  const std::size_t width_;
  const Compare& compare_;
};

template <typename Compare, Scan kScan, std::size_t kWidth>
void Sorter<Compare, kScan, kWidth>::partition(std::size_t lo, std::size_t hi, std::size_t& loguy,
                                               std::size_t& higuy) {
  if constexpr (kScan == Scan::kBlock) {
    partitionByBlocks(lo, hi, loguy, higuy);
    return;
  }
  const std::size_t w = width();
  loguy = lo;
  higuy = hi + w;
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
}

// The partition above, exchange for exchange, with the scans' stops taken
// from Stops. Each scan is bounded by the position last exchanged by the
// other scan (at first, by the range's ends).
template <typename Compare, Scan kScan, std::size_t kWidth>
void Sorter<Compare, kScan, kWidth>::partitionByBlocks(std::size_t lo, std::size_t hi,
                                                       std::size_t& loguy, std::size_t& higuy) {
  const std::size_t w = width();
  assert(w <= kMaxCheapWidth);
  // The pivot stays at lo until the partition ends; comparing against a copy
  // lets the compiler keep it in registers.
  alignas(8) std::uint8_t pivot[kMaxCheapWidth];
  std::memcpy(pivot, base_ + lo, w);
  Stops<true, kWidth> up(lo + w, w);
  Stops<false, kWidth> down(hi, w);
  const auto stopsUp = [this, &pivot](std::size_t p) { return compare_(pivot, base_ + p) <= 0; };
  const auto stopsDown = [this, &pivot](std::size_t p) { return compare_(pivot, base_ + p) >= 0; };
  std::size_t lastUp = lo;        // the down scan ends here
  std::size_t lastDown = hi + w;  // the up scan ends here
  for (;;) {
    loguy = up.take(lastDown, stopsUp);
    higuy = down.take(lastUp, stopsDown);
    if (higuy < loguy) return;
    if (higuy == loguy) {
      // One record that equals the pivot: exchanging it with itself changes
      // nothing, and the next scans stop right beside it (each passes only
      // records the other scan has already passed).
      loguy += w;
      higuy -= w;
      return;
    }
    swap(loguy, higuy);
    lastUp = loguy;
    lastDown = higuy;
  }
}

template <typename Compare, Scan kScan, std::size_t kWidth>
void Sorter<Compare, kScan, kWidth>::selectionSort(std::size_t lo, std::size_t hi) {
  const std::size_t w = width();
  while (hi > lo) {
    std::size_t max = lo;
    for (std::size_t p = lo + w; p <= hi; p += w) {
      if (compare(max, p) <= 0) max = p;  // the last of equal maxima wins
    }
    swap(max, hi);
    hi -= w;
  }
}

template <typename Compare, Scan kScan, std::size_t kWidth>
void Sorter<Compare, kScan, kWidth>::sort(std::size_t lo, std::size_t hi) {
  struct Range {
    std::size_t lo;
    std::size_t hi;
  };
  const std::size_t w = width();
  Range stack[kStackSize];
  int depth = 0;
  for (;;) {
    const std::size_t size = (hi - lo) / w + 1;
    bool continued = false;
    if (size <= kSelectionSortLimit) {
      selectionSort(lo, hi);
    } else {
      swap(lo + (size / 2) * w, lo);  // the middle element becomes the pivot at lo
      std::size_t loguy = 0;
      std::size_t higuy = 0;
      partition(lo, hi, loguy, higuy);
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

// Records of 8 bytes (the builder's packed numbers) take a sorter made for
// that width.
template <Scan kScan, typename Compare>
void sortAll(std::uint8_t* base, std::uint32_t count, std::uint32_t width, const Compare& compare) {
  if (count < 2 || width == 0) return;
  const std::size_t w = width;
  const std::size_t hi = (static_cast<std::size_t>(count) - 1) * w;
  if (w == 8) {
    Sorter<Compare, kScan, 8>(base, w, compare).sort(0, hi);
  } else {
    Sorter<Compare, kScan, 0>(base, w, compare).sort(0, hi);
  }
}

}  // namespace record_sort_detail

template <typename Compare>
void sortRecordsBy(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                   const Compare& compare) {
  record_sort_detail::sortAll<record_sort_detail::Scan::kEach>(base, count, width, compare);
}

template <typename Compare>
void sortCheapRecordsBy(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                        const Compare& compare) {
  record_sort_detail::sortAll<record_sort_detail::Scan::kBlock>(base, count, width, compare);
}

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_SORT_H
