// RecordComparator: the ordering of fixed-size records that the sort routine
// and RecordArray::find use.
#ifndef QVX_BUILDER_RECORD_COMPARATOR_H
#define QVX_BUILDER_RECORD_COMPARATOR_H

#include <cstdint>

namespace qvx::internal {

class RecordComparator {
 public:
  virtual ~RecordComparator() = default;
  // Negative when the record at a orders before the one at b, 0 when they are
  // equal in this order, positive otherwise. REQUIRES: both point at whole
  // records of the size the comparator was made for.
  virtual std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const = 0;
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_COMPARATOR_H
