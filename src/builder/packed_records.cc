#include "builder/packed_records.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "builder/packed_layouts.h"
#include "builder/record_sort.h"
#include "builder/source_record.h"
#include "common/failure.h"
#include "storage/coding.h"

namespace qvx::internal {
namespace {

// The sort routine over packed records in one order, its comparison compiled
// in: the sign of the difference of the orders' numbers, so the same
// comparisons, and the same permutation, as over the records. Records that
// are already nearly in order are sorted with the routine's scans, whose
// branches are then foreseeable; others with its block partition.
enum class Presorted { kNo, kYes };

template <std::uint32_t kOrder, Presorted kPresorted = Presorted::kNo>
void sortPacked(std::vector<std::uint64_t>& items) {
  const auto compare = [](const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return packedOrderKey<kOrder>(x) - packedOrderKey<kOrder>(y);
  };
  std::uint8_t* base = reinterpret_cast<std::uint8_t*>(items.data());
  const auto count = static_cast<std::uint32_t>(items.size());
  if constexpr (kPresorted == Presorted::kYes) {
    sortRecordsBy(base, count, sizeof(std::uint64_t), compare);
  } else {
    sortCheapRecordsBy(base, count, sizeof(std::uint64_t), compare);
  }
}

}  // namespace

PackedRecords packRecords(const RecordArray& array, const RecordRanks& ranks,
                          std::vector<std::uint64_t> order16) {
  const std::uint32_t n = array.count();
  assert(order16.size() == n);
  if (n > kMaxTableRecords || ranks.keyCount() > kMaxTableRecords ||
      ranks.pairCount() > kMaxTableRecords || ranks.stateCount() > kMaxStates) {
    throw UserError();
  }
  PackedRecords packed;
  packed.numbers = std::move(order16);
  packed.zipCountByState.assign(ranks.stateCount(), 0);
  packed.zipCountByKey.assign(ranks.keyCount(), 0);
  for (std::uint64_t& item : packed.numbers) {
    const std::uint8_t* record = array.at(order16Place(item));
    const std::uint32_t zip = recordZip(record);
    const std::uint32_t zipState = ranks.stateRankOf(recordZipState(record));
    if (zip > kMaxZip || zipState == RecordRanks::kNoRank) throw UserError();
    const std::uint32_t keyRank = order16KeyRank(item);
    ++packed.zipCountByState[zipState];
    ++packed.zipCountByKey[keyRank];
    item = packRecord(zip, keyRank, order16StateRank(item), zipState);
  }
  return packed;
}

ZipPlaces placeByZip(const std::vector<std::uint64_t>& packed) {
  ZipPlaces places;
  places.zips = std::make_unique<RankedBits<kMaxZip + 1>>();
  for (const std::uint64_t item : packed) {
    if (!places.zips->add(packedZip(item))) throw UserError();  // a ZIP code twice
  }
  places.zips->rank();
  places.links.resize(packed.size());
  for (const std::uint64_t item : packed) {
    places.links[places.zips->rankOf(packedZip(item))] =
        packZipLinks(packedZipStateRank(item), packedKeyRank(item));
  }
  return places;
}

std::vector<std::uint64_t> sortForZipsByState(std::vector<std::uint64_t> packed) {
  sortPacked<OrderKey>(packed);
  // In key order already: only records of one key can move.
  sortPacked<OrderKeyCityState, Presorted::kYes>(packed);
  sortPacked<OrderZipState>(packed);
  return packed;
}

std::vector<std::uint8_t> zipsByStateOf(const std::vector<std::uint64_t>& packed) {
  std::vector<std::uint8_t> region(packed.size() * kZipListEntrySize);
  // Locals, so that the byte stores are not taken to change the vectors.
  std::uint8_t* out = region.data();
  for (const std::uint64_t item : packed) {
    encodeFixed32(out, packedZip(item));
    out += kZipListEntrySize;
  }
  return region;
}

std::vector<std::uint64_t> sortForZipsByCity(std::vector<std::uint64_t> packed) {
  sortPacked<OrderKey>(packed);
  return packed;
}

}  // namespace qvx::internal
