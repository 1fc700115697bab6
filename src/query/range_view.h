// RangeView: a run of fixed-size records made resident by a RangeReader.
//
// The view points into its reader's window buffer. It is valid until the
// next range on the same reader, a failed read on that reader's window (the
// view is then empty), or the reader's destruction. at does no bounds check:
// callers ask only for i below count().
#ifndef QVX_QUERY_RANGE_VIEW_H
#define QVX_QUERY_RANGE_VIEW_H

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace qvx::internal {

class RangeView {
 public:
  std::uint32_t count() const { return count_; }
  // Record i of the run. REQUIRES: i < count().
  const std::uint8_t* at(std::uint32_t i) const {
    assert(i < count_);
    return data_ + static_cast<std::size_t>(i) * recordSize_;
  }

  void reset(const std::uint8_t* data, std::uint32_t count, std::uint32_t recordSize) {
    data_ = data;
    count_ = count;
    recordSize_ = recordSize;
  }
  void clear() { reset(nullptr, 0, recordSize_); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t recordSize_ = 0;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_RANGE_VIEW_H
