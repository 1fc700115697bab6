#include "builder/directory_builder.h"

#include "storage/coding.h"

namespace qvx::internal {

void Directory::encodeTo(std::uint8_t* out) const {
  for (std::uint32_t b = 0; b < kDirectoryEntries; ++b) {
    encodeFixed16(out + b * kDirectoryEntrySize, first[b]);
    encodeFixed16(out + b * kDirectoryEntrySize + 2, count[b]);
  }
}

Directory buildZipDirectory(const std::uint8_t* records, std::uint32_t count) {
  Directory directory;
  std::uint32_t current = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The key is the first 3 bytes of the record: the low 24 bits of zip.
    const std::uint32_t bucket = zipBucket(decodeFixed24(records + i * kZipRecordSize));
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

Directory buildCityKeyDirectory(const std::uint8_t* records, std::uint32_t count) {
  Directory directory;
  for (std::uint32_t i = 0; i < count; ++i) ++directory.count[records[i * kCityRecordSize]];
  for (std::uint32_t b = 1; b < kDirectoryEntries; ++b) {
    directory.first[b] =
        static_cast<std::uint16_t>(directory.first[b - 1] + directory.count[b - 1]);
  }
  return directory;
}

}  // namespace qvx::internal
