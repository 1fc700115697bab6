/*
 * Checks runs, record numbers and table extents with comparisons that cannot wrap, throwing a
 * FormatError that names the table.
 */
#include "query/table_bounds.h"

#include "common/failure.h"

namespace qvx::internal {

void requireRunInTable(std::uint32_t first, std::uint32_t count, std::uint32_t recordCount,
                       const char* table) {
  // Testing count first keeps the subtraction from wrapping. With 10 records, first 8 and count 2
  // pass (8 > 8 is false), while first 9 and count 2 fail.
  if (count > recordCount || first > recordCount - count) {
    throw FormatError("run outside its table", table);
  }
}

void requireRecordInTable(std::uint32_t record, std::uint32_t recordCount, const char* table) {
  if (record >= recordCount) throw FormatError("record number outside its table", table);
}

void requireTableExtent(std::uint32_t offset, std::uint32_t count, std::uint32_t recordSize,
                        std::uint32_t maxCount, const char* table) {
  if (count > maxCount) throw FormatError("record count beyond the format's limit", table);
  // Summed in 64 bits, because the end can pass 32 bits.
  const std::uint64_t end =
      std::uint64_t{offset} + std::uint64_t{count} * std::uint64_t{recordSize};
  if (end > 0xFFFFFFFFull) throw FormatError("table ends beyond 32-bit positions", table);
}

}  // namespace qvx::internal
