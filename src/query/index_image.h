// The whole index file read into memory, so that window reads become copies
// from memory instead of a seek and a read of the file each.
//
// A stored index holds at most 65535 records in each of its large tables, so
// a file beyond kMaxIndexImage bytes cannot be one; such a file is never read
// whole, so that it cannot make the converter take its size in memory.
#ifndef QVX_QUERY_INDEX_IMAGE_H
#define QVX_QUERY_INDEX_IMAGE_H

#include <cstdint>
#include <memory>

#include "storage/memory_stream.h"
#include "storage/stream.h"

namespace qvx::internal {

inline constexpr std::uint32_t kMaxIndexImage = 64u << 20;

// Every byte of stream from position 0 to its end, as a read-only stream
// positioned at 0; null when the stream holds more than kMaxIndexImage bytes.
// Moves the stream's position. Raises what the stream raises, MemoryError.
std::unique_ptr<MemoryStream> readIndexImage(Stream& stream);

}  // namespace qvx::internal

#endif  // QVX_QUERY_INDEX_IMAGE_H
