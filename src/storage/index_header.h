// IndexHeader: the fixed 100-byte header at offset 0 of an index file.
// The byte layout is drawn in index_header.cc, which writes and reads it.
#ifndef QVX_STORAGE_INDEX_HEADER_H
#define QVX_STORAGE_INDEX_HEADER_H

#include <cstdint>

#include "qvxconv.h"
#include "storage/stream.h"

namespace qvx::internal {

inline constexpr std::uint32_t kIndexHeaderSize = 100;
inline constexpr std::uint32_t kIndexVersion = 257;
inline constexpr std::uint32_t kNoSection = 0xFFFFFFFFu;

// The codec block: the six words from offset 76 on. The name codec's model
// writer fills it; its model loader reads it.
struct CodecDescriptor {
  std::uint32_t repeatMode = 0;
  std::uint32_t byteAlphabet = 0;
  std::uint32_t maxKeyLength = 0;
  std::uint32_t codeTableOffset = 0;
  std::uint32_t codeTreeOffset = 0;
  std::uint32_t symbolTableOffset = 0;
};

enum HeaderStatus : int {
  HeaderValid = 0,
  HeaderBadMagic = 1,
  HeaderNewerVersion = 2,
  HeaderTruncated = 3,
};

class IndexHeader {
 public:
  // Stores magic "QVM\0" and version 257 into the object, then writes the 100
  // bytes at the stream's current position. Raises what the stream raises.
  void writeTo(Stream& stream);
  // Reads the 100 bytes at the stream's current position and validates them.
  // A short read leaves the fields read so far. Raises what the stream raises
  // for failures other than a short read.
  HeaderStatus readFrom(Stream& stream);
  void setDataDate(const DataDate& date) { this->date = date; }

  std::uint8_t magic[4] = {0, 0, 0, 0};
  std::uint32_t version = 0;
  std::uint32_t zipsByStateOffset = 0;
  std::uint32_t zipsByStateCount = 0;
  std::uint32_t zipsByCityOffset = 0;
  std::uint32_t zipsByCityCount = 0;
  std::uint32_t cityKeyTableOffset = 0;
  std::uint32_t cityKeyTableCount = 0;
  std::uint32_t zipTableOffset = 0;
  std::uint32_t zipTableCount = 0;
  std::uint32_t cityTableOffset = 0;
  std::uint32_t cityTableCount = 0;
  std::uint32_t stateTableOffset = 0;
  std::uint32_t stateTableCount = 0;
  std::uint32_t zipDirectoryOffset = 0;
  std::uint32_t cityKeyDirectoryOffset = 0;
  std::uint32_t reserved = 0;
  DataDate date = {0, 0, 0};
  CodecDescriptor codec;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_INDEX_HEADER_H
