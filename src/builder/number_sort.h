// sortNumbers: sorts 64-bit numbers by their bytes from a given one up.
//
// With firstByte 0 the numbers end in ascending order, as std::sort leaves
// them. With a higher firstByte they are ordered by the bytes from firstByte
// up alone and the sort is stable, so a caller whose numbers ascend in their
// low bytes already, or whose high bytes tell every two numbers apart, gets
// the same order as from sorting the whole numbers, with fewer passes.
//
// It is a least-significant-digit radix sort, one byte per pass, that skips
// a byte every number shares: it compares nothing, so random keys cost it no
// mispredicted branches. It takes a scratch array of numbers.size() numbers.
#ifndef QVX_BUILDER_NUMBER_SORT_H
#define QVX_BUILDER_NUMBER_SORT_H

#include <cstdint>
#include <vector>

namespace qvx::internal {

// Raises std::bad_alloc when the scratch array cannot be had.
// REQUIRES: firstByte < 8.
void sortNumbers(std::vector<std::uint64_t>& numbers, unsigned firstByte = 0);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_NUMBER_SORT_H
