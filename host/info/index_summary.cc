/*
 * Reads the fixed-size header of an index and turns its offsets and record counts into a summary
 * of sizes. The file's length comes first, since the header's offsets are checked against it
 * before the model size is computed.
 */
#include "host/info/index_summary.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace qvxhost {
namespace {

// Byte positions of the header fields that a summary needs. The header is
// 100 bytes; its integers are little-endian.
constexpr std::size_t kHeaderSize = 100;
constexpr std::size_t kZipsByStateCount = 12;
constexpr std::size_t kZipsByCityCount = 20;
constexpr std::size_t kCityKeyTableCount = 28;
constexpr std::size_t kZipTableCount = 36;
constexpr std::size_t kCityTableCount = 44;
constexpr std::size_t kStateTableCount = 52;
constexpr std::size_t kZipDirectoryOffset = 56;
constexpr std::size_t kCodeTableOffset = 88;

// Assembles the value byte by byte, so neither the host's byte order nor alignment matters: bytes
// 10 27 00 00 (hex) give 10000. Widening before the shift keeps a high top byte out of the sign
// bit of int.
std::uint32_t u32At(const unsigned char* header, std::size_t at) {
  return static_cast<std::uint32_t>(header[at]) | static_cast<std::uint32_t>(header[at + 1]) << 8 |
         static_cast<std::uint32_t>(header[at + 2]) << 16 |
         static_cast<std::uint32_t>(header[at + 3]) << 24;
}

}  // namespace

bool readIndexSummary(const std::string& path, IndexSummary& summary, std::string& error) {
  // Cleared so that a leftover errno is not reported as the cause of a failed open.
  errno = 0;
  // Opening at the end makes tellg give the file's length; the read must then seek back to 0.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  const std::streamoff size = in.tellg();
  unsigned char header[kHeaderSize];
  in.seekg(0);
  if (size < static_cast<std::streamoff>(kHeaderSize) ||
      !in.read(reinterpret_cast<char*>(header), kHeaderSize)) {
    error = "the file ends inside the index header";
    return false;
  }
  summary.fileSize = static_cast<std::uint64_t>(size);

  const std::uint32_t modelStart = u32At(header, kCodeTableOffset);
  const std::uint32_t modelEnd = u32At(header, kZipDirectoryOffset);
  // These tests keep the subtraction below from wrapping. Offsets 100 and 5100 give a model of
  // 5000 bytes; equal offsets pass and give 0.
  if (modelStart < kHeaderSize || modelEnd < modelStart || modelEnd > summary.fileSize) {
    error = "the header's model offsets lie outside the file";
    return false;
  }
  summary.modelSize = modelEnd - modelStart;
  summary.tables = {{
      {"zip_table", "zip table", u32At(header, kZipTableCount), 7},
      {"city_table", "city table", u32At(header, kCityTableCount), 27},
      {"state_table", "state table", u32At(header, kStateTableCount), 10},
      {"zips_by_city", "zips by city", u32At(header, kZipsByCityCount), 4},
      {"zips_by_state", "zips by state", u32At(header, kZipsByStateCount), 4},
      {"city_key_table", "city key table", u32At(header, kCityKeyTableCount), 22},
  }};
  return true;
}

}  // namespace qvxhost
