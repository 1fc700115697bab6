// index_summary.h: the sizes of an index file, read from its 100-byte header.
#ifndef QVX_HOST_INFO_INDEX_SUMMARY_H
#define QVX_HOST_INFO_INDEX_SUMMARY_H

#include <array>
#include <cstdint>
#include <string>

namespace qvxhost {

struct TableSize {
  const char* key;    // JSON key, e.g. "zip_table"
  const char* label;  // text label, e.g. "zip table"
  std::uint32_t records = 0;
  std::uint32_t recordSize = 0;  // bytes per record
};

struct IndexSummary {
  std::uint64_t fileSize = 0;
  std::uint32_t modelSize = 0;  // the codec model: from its first section to the ZIP directory
  std::array<TableSize, 6> tables{};
};

// Reads the header of the index file at path. False, with the cause in
// `error`, when the file cannot be read or its header's model offsets do not
// fit inside the file.
bool readIndexSummary(const std::string& path, IndexSummary& summary, std::string& error);

}  // namespace qvxhost

#endif  // QVX_HOST_INFO_INDEX_SUMMARY_H
