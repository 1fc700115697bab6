// Constants of the converter's readers: the window size of its record
// windows, and a run of records. The record layouts are in
// storage/table_layout.h.
#ifndef QVX_QUERY_TABLE_LAYOUT_H
#define QVX_QUERY_TABLE_LAYOUT_H

#include <cstdint>

#include "storage/table_layout.h"

namespace qvx::internal {

// Least number of records a windowed table reads at a time.
inline constexpr std::uint32_t kWindowRecords = 16;

// A run of records of a stored table: records first .. first + count - 1.
struct RecordRun {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_TABLE_LAYOUT_H
