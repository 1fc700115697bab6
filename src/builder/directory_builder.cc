/*
 * Writes a prefix directory out entry by entry, first before count.
 */
#include "builder/directory_builder.h"

#include "storage/coding.h"

namespace qvx::internal {

void Directory::encodeTo(std::uint8_t* out) const {
  for (std::uint32_t b = 0; b < kDirectoryEntries; ++b) {
    // With 4-byte entries, bucket 2 has first at byte 8 and count at byte 10.
    encodeFixed16(out + b * kDirectoryEntrySize, first[b]);
    encodeFixed16(out + b * kDirectoryEntrySize + 2, count[b]);
  }
}

}  // namespace qvx::internal
