/*
 * Runs the header's template sort with a lambda that makes one virtual compare call for each
 * comparison.
 */
#include "builder/record_sort.h"

namespace qvx::internal {

void sortRecords(std::uint8_t* base, std::uint32_t count, std::uint32_t width,
                 const RecordComparator& comparator) {
  sortRecordsBy(base, count, width, [&comparator](const std::uint8_t* a, const std::uint8_t* b) {
    return comparator.compare(a, b);
  });
}

}  // namespace qvx::internal
