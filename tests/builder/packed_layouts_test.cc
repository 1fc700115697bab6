// The packed layouts of the table build: every part comes back as it went
// in whatever the other parts hold (no two parts overlap), and the numbers
// order as their parts do, most significant part first.
#include "builder/packed_layouts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

namespace qvx::internal {
namespace {

// Part values that reach each part's lowest and highest bits.
const std::vector<std::uint32_t> kStateRanks = {0, 1, 0x80, kMaxStateRank};
const std::vector<std::uint32_t> kKeyRanks = {0, 1, 0x8000, kMaxKeyRank};
const std::vector<std::uint32_t> kZips = {0, 1, 0x10000, kMaxZip};
const std::vector<std::uint32_t> kPlaces = {0, 1, 0x8000, kMaxPlace};

template <typename Tuple>
void expectOrderedAsParts(const std::vector<std::pair<Tuple, std::uint64_t>>& items) {
  for (const auto& [partsA, a] : items) {
    for (const auto& [partsB, b] : items) {
      EXPECT_EQ(partsA < partsB, a < b);
      EXPECT_EQ(partsA == partsB, a == b);
    }
  }
}

TEST(PackedLayouts, PackedRecordKeepsEveryPartAndOrdersAsItsParts) {
  std::vector<std::pair<std::array<std::uint32_t, 4>, std::uint64_t>> items;
  for (const std::uint32_t zipState : kStateRanks) {
    for (const std::uint32_t cityState : kStateRanks) {
      for (const std::uint32_t key : kKeyRanks) {
        for (const std::uint32_t zip : kZips) {
          const std::uint64_t item = packRecord(zip, key, cityState, zipState);
          ASSERT_EQ(packedZip(item), zip);
          ASSERT_EQ(packedKeyRank(item), key);
          ASSERT_EQ(packedCityStateRank(item), cityState);
          ASSERT_EQ(packedZipStateRank(item), zipState);
          items.push_back({{zipState, cityState, key, zip}, item});
        }
      }
    }
  }
  expectOrderedAsParts(items);
}

TEST(PackedLayouts, Order16NumberKeepsEveryPartAndOrdersAsOrder16) {
  std::vector<std::pair<std::array<std::uint32_t, 4>, std::uint64_t>> items;
  for (const std::uint32_t state : kStateRanks) {
    for (const std::uint32_t key : kKeyRanks) {
      for (const std::uint32_t zip : kZips) {
        for (const std::uint32_t place : kPlaces) {
          const std::uint64_t item = packOrder16(state, key, zip, place);
          ASSERT_EQ(order16StateRank(item), state);
          ASSERT_EQ(order16KeyRank(item), key);
          ASSERT_EQ(order16Place(item), place);
          ASSERT_EQ(order16Pair(item), order16Pair(packOrder16(state, key, 0, 0)));
          items.push_back({{state, key, zip, place}, item});
        }
      }
    }
  }
  expectOrderedAsParts(items);
  // A zip beyond the part counts as its largest value, never as a carry
  // into the key rank.
  EXPECT_EQ(packOrder16(3, 7, 0xFFFFFFFF, 9), packOrder16(3, 7, kMaxOrder16Zip, 9));
}

TEST(PackedLayouts, KeyPlaceOrdersByTheKeysFirstSixBytes) {
  std::array<std::uint8_t, kCodedKeySize> low{}, high{};
  low.fill(0xFF);
  high.fill(0x00);
  low[5] = 0x01;   // differs from high in its sixth byte only
  high[5] = 0x02;  // the bytes after it do not count
  for (int b = 0; b < 5; ++b) low[b] = high[b] = 0x41;
  const std::uint64_t a = packKeyPlace(low.data(), kMaxPlace);
  const std::uint64_t b = packKeyPlace(high.data(), 0);
  EXPECT_LT(keyPlacePrefix(a), keyPlacePrefix(b));
  EXPECT_EQ(keyPlacePlace(a), kMaxPlace);
  EXPECT_EQ(keyPlacePlace(b), 0u);
  // Keys that agree in their first six bytes share the prefix.
  high = low;
  high[6] = 0x00;
  EXPECT_EQ(keyPlacePrefix(packKeyPlace(high.data(), 1)), keyPlacePrefix(a));
}

TEST(PackedLayouts, ZipLinksAndStateCodeNumbers) {
  for (const std::uint32_t state : kStateRanks) {
    for (const std::uint32_t key : kKeyRanks) {
      const std::uint32_t links = packZipLinks(state, key);
      EXPECT_EQ(zipLinksStateRank(links), state);
      EXPECT_EQ(zipLinksKeyRank(links), key);
    }
  }
  const std::uint8_t ak[2] = {'A', 'K'}, al[2] = {'A', 'L'}, ba[2] = {'B', 'A'};
  EXPECT_LT(stateCodeNumber(ak), stateCodeNumber(al));
  EXPECT_LT(stateCodeNumber(al), stateCodeNumber(ba));
}

}  // namespace
}  // namespace qvx::internal
