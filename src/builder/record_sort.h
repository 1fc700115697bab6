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
#ifndef QVX_BUILDER_RECORD_SORT_H
#define QVX_BUILDER_RECORD_SORT_H

#include <cstdint>

#include "builder/record_comparator.h"

namespace qvx::internal {

// Ranges of at most this many records are sorted by selection.
inline constexpr std::uint32_t kSelectionSortLimit = 8;

// Sorts count records of width bytes at base. The comparator is always called
// with the pivot or the current maximum as its first argument.
// REQUIRES: base holds count * width bytes (base may be null when count < 2).
void sortRecords(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                 const RecordComparator& comparator);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_SORT_H
