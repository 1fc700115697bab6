// RecordRun: a run of records of a stored table, as a directory entry, a
// city record or a state record names it. The record layouts are in
// storage/table_layout.h.
#ifndef QVX_QUERY_RECORD_RUN_H
#define QVX_QUERY_RECORD_RUN_H

#include <cstdint>

namespace qvx::internal {

// Records first .. first + count - 1.
struct RecordRun {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_RECORD_RUN_H
