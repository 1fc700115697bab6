/*
 * Maps a key to a bucket number and decodes that bucket's run of records from a directory held in
 * memory. The derived classes pick the bucket from the key's bytes. load takes the number of
 * entries from setParameters, so that must run first.
 */
#include "query/prefix_directory.h"

#include <cassert>

#include "storage/coding.h"

namespace qvx::internal {

void PrefixDirectory::setParameters(std::uint32_t entryCount, std::uint32_t keyByteCount) {
  assert(entryCount <= (1u << kDirectoryBits));
  assert(keyByteCount >= 1 && keyByteCount <= 4);
  entryCount_ = entryCount;
  keyByteCount_ = keyByteCount;
}

void PrefixDirectory::load(Stream& stream, std::uint32_t offset) {
  entries_.attach(&stream, offset, entryCount_, kDirectoryEntrySize, entryCount_);
  entries_.ensure(0, entryCount_);
}

RecordRun PrefixDirectory::entryAt(std::uint32_t bucket) const {
  RecordRun run;
  // Loaded means every entry is resident, from entry 0 on.
  if (bucket >= entryCount_ || entries_.firstCached() != 0 ||
      entries_.cachedCount() < entryCount_) {
    return run;
  }
  const std::uint8_t* entry = entries_.recordAt(bucket);
  run.first = decodeFixed16(entry);
  run.count = decodeFixed16(entry + 2);
  return run;
}

std::uint32_t CityKeyDirectory::bucket(const std::uint8_t* key) const {
  std::uint32_t leading = 0;
  for (std::uint32_t i = 0; i < keyByteCount(); ++i) {
    // The first byte lands in bits 24 to 31: a key starting with 0x41 gives 0x41000000, and the
    // final shift by 24 returns bucket 0x41.
    leading |= static_cast<std::uint32_t>(key[i]) << (24 - 8 * i);
  }
  return leading >> (32 - kDirectoryBits);
}

std::uint32_t ZipDirectory::bucket(const std::uint8_t* key) const {
  const std::uint32_t value = decodeFixedN(key, keyByteCount());
  constexpr std::uint32_t kMask = (1u << kDirectoryBits) - 1;
  constexpr std::uint32_t kZipBits = 17;
  // 90210 shifted right by 17 - 8 = 9 gives bucket 176, which covers 90112 to 90623. The mask
  // keeps the bucket below 256 even if the key has bits above the 17.
  if constexpr (kDirectoryBits < kZipBits) return (value >> (kZipBits - kDirectoryBits)) & kMask;
  return value & kMask;
}

RecordRun ZipDirectory::lookupZip(std::uint32_t zip) const {
  std::uint8_t key[4];
  encodeFixed32(key, zip);
  return lookup(key);
}

}  // namespace qvx::internal
