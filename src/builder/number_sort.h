// sortNumbers: sorts 64-bit numbers into ascending order.
//
// The builder sorts numbers that are distinct (each holds its record's place
// in its low bits) or equal only where they are the same number, so any sort
// leaves them in the same order; this one stands in for std::sort there. It
// is a least-significant-digit radix sort, one byte per pass, that skips a
// byte every number shares: it compares nothing, so random keys cost it no
// mispredicted branches. It takes a scratch array of numbers.size() numbers.
#ifndef QVX_BUILDER_NUMBER_SORT_H
#define QVX_BUILDER_NUMBER_SORT_H

#include <cstdint>
#include <vector>

namespace qvx::internal {

// Raises std::bad_alloc when the scratch array cannot be had.
void sortNumbers(std::vector<std::uint64_t>& numbers);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_NUMBER_SORT_H
