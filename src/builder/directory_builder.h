// The two 256-entry prefix directories of an index file.
//
// ZIP directory: entry b describes the run of ZIP records (ascending by zip)
// whose bucket, bits 9 to 16 of the ZIP number, is b; an entry with no record
// stays {0, 0}. City key directory: entry b describes the run of city records
// (ascending by key) whose key begins with the byte b; every entry's first is
// the number of records in lower buckets, empty entries included. All first
// and count arithmetic is 16-bit.
#ifndef QVX_BUILDER_DIRECTORY_BUILDER_H
#define QVX_BUILDER_DIRECTORY_BUILDER_H

#include <cstdint>

#include "storage/table_layout.h"

namespace qvx::internal {

struct Directory {
  std::uint16_t first[kDirectoryEntries] = {};
  std::uint16_t count[kDirectoryEntries] = {};

  // The stored form: 256 entries of u16 first, u16 count (kDirectorySize bytes).
  void encodeTo(std::uint8_t* out) const;
};

// zipAt(i) gives the ZIP number (its low 24 bits are enough) of the i-th of
// count ZIP records; it is called once for each i, in ascending order.
// REQUIRES: ascending zips.
template <typename ZipAt>
Directory buildZipDirectory(std::uint32_t count, ZipAt zipAt) {
  Directory directory;
  std::uint32_t current = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t bucket = zipBucket(zipAt(i));
    if (bucket == current) {
      ++directory.count[current];
    } else {
      directory.first[bucket] =
          static_cast<std::uint16_t>(directory.first[current] + directory.count[current]);
      directory.count[bucket] = 1;
      current = bucket;
    }
  }
  return directory;
}

// firstByteAt(i) gives the first key byte of the i-th of count city records.
// REQUIRES: records ascending by key.
template <typename FirstByteAt>
Directory buildCityKeyDirectory(std::uint32_t count, FirstByteAt firstByteAt) {
  Directory directory;
  for (std::uint32_t i = 0; i < count; ++i) ++directory.count[firstByteAt(i)];
  for (std::uint32_t b = 1; b < kDirectoryEntries; ++b) {
    directory.first[b] =
        static_cast<std::uint16_t>(directory.first[b - 1] + directory.count[b - 1]);
  }
  return directory;
}

}  // namespace qvx::internal

#endif  // QVX_BUILDER_DIRECTORY_BUILDER_H
