// The tables of an index file, decoded for checks. Reads the regions at the
// positions a header gives.
#ifndef QVX_TESTS_BUILDER_STORED_INDEX_H
#define QVX_TESTS_BUILDER_STORED_INDEX_H

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/coding.h"
#include "storage/index_header.h"
#include "storage/table_layout.h"

namespace qvx::internal::testing {

// One run of rows in a table: the index of its first row and how many rows follow. In the file it
// takes four bytes, first and then count. The defaulted equality lets a test compare a whole
// directory in one expectation, including the first of an empty run.
struct Entry {
  std::uint16_t first;
  std::uint16_t count;
  bool operator==(const Entry&) const = default;
};

// A row takes 7 bytes in the file with no padding, which this struct does not match in memory, so
// rows are decoded field by field and not copied whole.
struct ZipRecord {
  std::uint32_t zip;
  std::uint8_t stateIndex;
  std::uint16_t cityIndex;
};

struct CityRecord {
  std::array<std::uint8_t, 22> key;
  std::uint8_t stateIndex;
  std::uint16_t zipFirst;
  std::uint16_t zipCount;
};

struct StateRecord {
  std::string code;
  std::uint16_t zipFirst;
  std::uint16_t zipCount;
  std::uint16_t cityFirst;
  std::uint16_t cityCount;
};

struct StoredIndex {
  std::vector<Entry> zipDirectory;
  std::vector<Entry> cityKeyDirectory;
  std::vector<ZipRecord> zips;
  std::vector<CityRecord> cities;
  std::vector<StateRecord> states;
  // Holds ZIP numbers, not row indexes. A city's run starts at its zipFirst and has zipCount
  // entries; zipsByState is cut into runs by the state rows in the same way.
  std::vector<std::uint32_t> zipsByCity;
  std::vector<std::uint32_t> zipsByState;
  // Grouped by state through cityFirst and cityCount. A key used in two states stands here twice
  // but has one row in cities, so this table can be the longer one.
  std::vector<std::array<std::uint8_t, 22>> cityKeys;
};

inline const std::uint8_t* regionAt(const std::vector<std::uint8_t>& bytes, std::uint32_t offset,
                                    std::uint64_t size) {
  // The sum is formed in 64 bits, so a large 32-bit offset cannot wrap round and pass. A region
  // that ends exactly at the end of the file is accepted, and so is an empty one placed there.
  if (offset + size > bytes.size()) throw std::out_of_range("region beyond the file");
  return bytes.data() + offset;
}

// Does no bounds check of its own: the caller passes a pointer that regionAt has already checked
// for the full directory size.
inline std::vector<Entry> decodeDirectory(const std::uint8_t* p) {
  std::vector<Entry> entries;
  for (std::uint32_t b = 0; b < kDirectoryEntries; ++b) {
    entries.push_back({decodeFixed16(p + 4 * b), decodeFixed16(p + 4 * b + 2)});
  }
  return entries;
}

inline StoredIndex decodeStoredIndex(const std::vector<std::uint8_t>& bytes, const IndexHeader& h) {
  StoredIndex index;
  index.zipDirectory = decodeDirectory(regionAt(bytes, h.zipDirectoryOffset, kDirectorySize));
  index.cityKeyDirectory =
      decodeDirectory(regionAt(bytes, h.cityKeyDirectoryOffset, kDirectorySize));
  // The ull factor makes the product 64 bits wide before the bounds check. Each table below
  // follows the same pattern: check the whole region once, then step through it by the row width.
  const std::uint8_t* p = regionAt(bytes, h.zipTableOffset, 7ull * h.zipTableCount);
  for (std::uint32_t i = 0; i < h.zipTableCount; ++i, p += 7) {
    index.zips.push_back({decodeFixed32(p), p[4], decodeFixed16(p + 5)});
  }
  p = regionAt(bytes, h.cityTableOffset, 27ull * h.cityTableCount);
  for (std::uint32_t i = 0; i < h.cityTableCount; ++i, p += 27) {
    CityRecord city;
    std::copy(p, p + 22, city.key.begin());
    city.stateIndex = p[22];
    city.zipFirst = decodeFixed16(p + 23);
    city.zipCount = decodeFixed16(p + 25);
    index.cities.push_back(city);
  }
  p = regionAt(bytes, h.stateTableOffset, 10ull * h.stateTableCount);
  for (std::uint32_t i = 0; i < h.stateTableCount; ++i, p += 10) {
    // The two code bytes have no terminator in the file; the zipFirst value follows at once, so
    // the string is built with an explicit length.
    index.states.push_back({std::string(reinterpret_cast<const char*>(p), 2), decodeFixed16(p + 2),
                            decodeFixed16(p + 4), decodeFixed16(p + 6), decodeFixed16(p + 8)});
  }
  p = regionAt(bytes, h.zipsByCityOffset, 4ull * h.zipsByCityCount);
  for (std::uint32_t i = 0; i < h.zipsByCityCount; ++i)
    index.zipsByCity.push_back(decodeFixed32(p + 4 * i));
  p = regionAt(bytes, h.zipsByStateOffset, 4ull * h.zipsByStateCount);
  for (std::uint32_t i = 0; i < h.zipsByStateCount; ++i)
    index.zipsByState.push_back(decodeFixed32(p + 4 * i));
  p = regionAt(bytes, h.cityKeyTableOffset, 22ull * h.cityKeyTableCount);
  for (std::uint32_t i = 0; i < h.cityKeyTableCount; ++i, p += 22) {
    std::array<std::uint8_t, 22> key;
    std::copy(p, p + 22, key.begin());
    index.cityKeys.push_back(key);
  }
  return index;
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_BUILDER_STORED_INDEX_H
