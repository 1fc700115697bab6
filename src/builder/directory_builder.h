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

// REQUIRES: records holds count ZIP records ascending by zip.
Directory buildZipDirectory(const std::uint8_t* records, std::uint32_t count);
// REQUIRES: records holds count city records ascending by key.
Directory buildCityKeyDirectory(const std::uint8_t* records, std::uint32_t count);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_DIRECTORY_BUILDER_H
