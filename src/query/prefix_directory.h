// PrefixDirectory: a stored directory of 256 entries that narrows a key to
// the run of sorted table records sharing the key's leading bits.
//
// The directory is read whole at load and stays resident; lookup then costs
// no read. Each entry is a DirectoryEntry (u16 first, u16 count). What an
// entry claims is not checked here: the reader that searches the run finds
// out (a run past its table's end is a FormatError there).
//
// CityKeyDirectory buckets a 22-byte coded key by its first byte;
// ZipDirectory buckets a ZIP number (4 bytes, little-endian) by bits 9 to 16.
// One thread at a time; the stream is borrowed from the converter.
#ifndef QVX_QUERY_PREFIX_DIRECTORY_H
#define QVX_QUERY_PREFIX_DIRECTORY_H

#include <cstdint>

#include "query/record_run.h"
#include "storage/record_window.h"
#include "storage/stream.h"
#include "storage/table_layout.h"

namespace qvx::internal {

// Number of leading key bits that select an entry: 2^kDirectoryBits entries.
inline constexpr std::uint32_t kDirectoryBits = 8;

class PrefixDirectory {
 public:
  virtual ~PrefixDirectory() = default;

  // REQUIRES: entryCount <= 2^kDirectoryBits, keyByteCount 1 to 4.
  void setParameters(std::uint32_t entryCount, std::uint32_t keyByteCount);
  // The entry number of a key. REQUIRES: key holds keyByteCount() bytes.
  virtual std::uint32_t bucket(const std::uint8_t* key) const = 0;

  // Reads all entries from offset of stream, which must outlive the
  // directory's use. Raises FormatError on a short read, MemoryError.
  void load(Stream& stream, std::uint32_t offset);

  // The run of entry bucket(key). Never raises; an empty run when the
  // directory is not loaded.
  RecordRun lookup(const std::uint8_t* key) const { return entryAt(bucket(key)); }
  // The run of entry bucket; an empty run for a bucket beyond the entries or
  // a directory that is not loaded.
  RecordRun entryAt(std::uint32_t bucket) const;

  std::uint32_t keyByteCount() const { return keyByteCount_; }

 private:
  RecordWindow entries_;  // every entry resident once loaded
  std::uint32_t entryCount_ = 0;
  std::uint32_t keyByteCount_ = 0;
};

class CityKeyDirectory final : public PrefixDirectory {
 public:
  CityKeyDirectory() { setParameters(kDirectoryEntries, 1); }
  // The first kDirectoryBits bits of the key, first key byte most
  // significant: with 8 bits, the key's first byte.
  std::uint32_t bucket(const std::uint8_t* key) const override;
};

class ZipDirectory final : public PrefixDirectory {
 public:
  ZipDirectory() { setParameters(kDirectoryEntries, 3); }
  // Bits 9 to 16 of the ZIP number whose low bytes key holds (little-endian):
  // entry n holds the numbers 512n to 512n + 511; bits above 16 are ignored.
  std::uint32_t bucket(const std::uint8_t* key) const override;
  // lookup of a ZIP number.
  RecordRun lookupZip(std::uint32_t zip) const;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_PREFIX_DIRECTORY_H
