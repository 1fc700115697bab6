// Bounds checks for what a stored index claims about its own tables. Every
// run, record number and table extent read from the file passes one of these
// before a window is asked for it, so that a damaged or hostile file is a
// FormatError, never a read outside a table.
#ifndef QVX_QUERY_TABLE_BOUNDS_H
#define QVX_QUERY_TABLE_BOUNDS_H

#include <cstdint>

namespace qvx::internal {

// Raises FormatError unless records first .. first + count - 1 lie inside a
// table of recordCount records (an empty run at recordCount is inside).
void requireRunInTable(std::uint32_t first, std::uint32_t count, std::uint32_t recordCount,
                       const char* table);

// Raises FormatError unless record lies inside a table of recordCount records.
void requireRecordInTable(std::uint32_t record, std::uint32_t recordCount, const char* table);

// Raises FormatError unless a table of count records of recordSize bytes at
// offset ends within 32-bit file positions and count is at most maxCount.
void requireTableExtent(std::uint32_t offset, std::uint32_t count, std::uint32_t recordSize,
                        std::uint32_t maxCount, const char* table);

}  // namespace qvx::internal

#endif  // QVX_QUERY_TABLE_BOUNDS_H
