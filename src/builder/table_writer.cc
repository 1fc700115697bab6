/*
 * Turns the build's in-memory products into bytes on the stream. Each function takes the stream
 * position before its first write, so the offset it returns is the region's start, and it derives
 * the count from the product's size. Records assembled here pass through PieceWriter, which must
 * be finished before the function returns. Regions already held in stored form go out directly.
 */
#include "builder/table_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "builder/directory_builder.h"
#include "builder/packed_layouts.h"
#include "storage/coding.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

constexpr std::uint32_t kPieceSize = 64 * 1024;

// Gathers the fixed-size entries of one region and writes them in pieces;
// finish writes the rest. The buffer holds a piece, or the whole region when
// that is smaller: a small index allocates and clears only what it writes.
class PieceWriter {
 public:
  PieceWriter(Stream& stream, std::uint32_t entrySize, std::uint32_t entryCount)
      : stream_(stream),
        entrySize_(entrySize),
        buffer_(static_cast<std::size_t>(std::min(entryCount, kPieceSize / entrySize)) *
                entrySize) {}

  // Room for the next entry.
  std::uint8_t* next() {
    // A full buffer goes out only when another entry is wanted, because the caller fills an entry
    // after next returns; writing sooner would store the last one unfilled. The pointer is
    // therefore good only until the following call. A reused buffer keeps its old bytes, so the
    // caller must set all entrySize_ bytes. With 7-byte entries a full piece is 9362 entries, or
    // 65534 bytes.
    if (used_ == buffer_.size()) finish();
    std::uint8_t* entry = buffer_.data() + used_;
    used_ += entrySize_;
    return entry;
  }

  // No destructor does this, so a table function that left out the call would lose its last piece.
  void finish() {
    if (used_ > 0) stream_.write(buffer_.data(), static_cast<std::uint32_t>(used_));
    used_ = 0;
  }

 private:
  Stream& stream_;
  std::uint32_t entrySize_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
};

Region writeDirectory(Stream& stream, const Directory& directory) {
  std::uint8_t bytes[kDirectorySize];
  const Region region{stream.tell(), kDirectoryEntries};
  directory.encodeTo(bytes);
  stream.write(bytes, kDirectorySize);
  return region;
}

}  // namespace

Region writeZipDirectory(Stream& stream, const ZipPlaces& places) {
  const auto n = static_cast<std::uint32_t>(places.links.size());
  std::uint32_t zip = 0;
  // The callback carries zip from one call to the next, so it relies on being asked for i = 0, 1,
  // 2 and so on, once each.
  return writeDirectory(stream, buildZipDirectory(n, [&places, &zip](std::uint32_t i) {
                          zip = places.zips->firstFrom(i == 0 ? 0 : zip + 1);
                          return zip;
                        }));
}

Region writeCityKeyDirectory(Stream& stream, const RecordRanks& ranks) {
  return writeDirectory(stream, buildCityKeyDirectory(ranks.keyCount(), [&ranks](std::uint32_t r) {
                          return ranks.pairKey(ranks.keyPair(r))[0];
                        }));
}

Region writeZipTable(Stream& stream, ZipPlaces places) {
  const auto n = static_cast<std::uint32_t>(places.links.size());
  const Region region{stream.tell(), n};
  PieceWriter out(stream, kZipRecordSize, n);
  std::uint32_t zip = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    // places.links[i] belongs to the i-th ZIP in ascending order, so the search restarts just past
    // the ZIP found before to keep the two in step.
    zip = places.zips->firstFrom(i == 0 ? 0 : zip + 1);
    const std::uint32_t links = places.links[i];
    std::uint8_t* record = out.next();
    encodeFixed32(record + kZipRecordZip, zip);
    record[kZipRecordStateIndex] = static_cast<std::uint8_t>(zipLinksStateRank(links));
    encodeFixed16(record + kZipRecordCityIndex, static_cast<std::uint16_t>(zipLinksKeyRank(links)));
  }
  out.finish();
  return region;
}

Region writeCityTable(Stream& stream, const RecordRanks& ranks,
                      std::vector<std::uint16_t> zipCountByKey) {
  const std::uint32_t c = ranks.keyCount();
  assert(zipCountByKey.size() == c);
  const Region region{stream.tell(), c};
  PieceWriter out(stream, kCityRecordSize, c);
  // Where the next key's run starts, as a running sum: zip counts 3, 1, 2 give starts 0, 3, 4. The
  // record has 16 bits for it.
  std::uint32_t first = 0;
  for (std::uint32_t r = 0; r < c; ++r) {
    const std::uint32_t p = ranks.keyPair(r);
    std::uint8_t* city = out.next();
    std::memcpy(city + kCityRecordKey, ranks.pairKey(p), kCodedKeySize);
    city[kCityRecordStateIndex] = static_cast<std::uint8_t>(ranks.pairStateRank(p));
    encodeFixed16(city + kCityRecordZipFirst, static_cast<std::uint16_t>(first));
    encodeFixed16(city + kCityRecordZipCount, static_cast<std::uint16_t>(zipCountByKey[r]));
    first += zipCountByKey[r];
  }
  out.finish();
  return region;
}

Region writeStateTable(Stream& stream, std::vector<std::uint8_t> states) {
  assert(states.size() % kStateRecordSize == 0);
  const auto s = static_cast<std::uint32_t>(states.size() / kStateRecordSize);
  const Region region{stream.tell(), s};
  stream.write(states.data(), s * kStateRecordSize);
  return region;
}

Region writeZipsByCity(Stream& stream, std::vector<std::uint64_t> packed) {
  const auto n = static_cast<std::uint32_t>(packed.size());
  const Region region{stream.tell(), n};
  PieceWriter out(stream, kZipListEntrySize, n);
  for (std::uint32_t i = 0; i < n; ++i) encodeFixed32(out.next(), packedZip(packed[i]));
  out.finish();
  return region;
}

Region writeZipsByState(Stream& stream, std::vector<std::uint8_t> zipsByState) {
  const auto n = static_cast<std::uint32_t>(zipsByState.size() / kZipListEntrySize);
  const Region region{stream.tell(), n};
  stream.write(zipsByState.data(), n * kZipListEntrySize);
  return region;
}

Region writeCityKeyTable(Stream& stream, const RecordRanks& ranks) {
  const std::uint32_t k = ranks.pairCount();
  const Region region{stream.tell(), k};
  PieceWriter out(stream, kCodedKeySize, k);
  // Goes by pair, not by key rank, so a key that occurs under two CSTATE codes is written twice.
  for (std::uint32_t p = 0; p < k; ++p) std::memcpy(out.next(), ranks.pairKey(p), kCodedKeySize);
  out.finish();
  return region;
}

}  // namespace qvx::internal
