// The sort routine: its thresholds, its tie behaviour and its agreement with
// a plain recursive transcription of the same algorithm.
#include "builder/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace qvx::internal {
namespace {

// Two-byte records: a sort key and an id that tells records apart.
struct Item {
  std::uint8_t key;
  std::uint8_t id;
};

// Compares the key byte only and logs the ids of every call.
class LoggingComparator : public RecordComparator {
 public:
  std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override {
    calls.emplace_back(a[1], b[1]);
    return static_cast<std::int32_t>(a[0]) - static_cast<std::int32_t>(b[0]);
  }
  mutable std::vector<std::pair<int, int>> calls;
};

std::vector<std::uint8_t> flatten(const std::vector<Item>& items) {
  std::vector<std::uint8_t> bytes;
  for (const Item& item : items) {
    bytes.push_back(item.key);
    bytes.push_back(item.id);
  }
  return bytes;
}

std::vector<int> idsOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<int> ids;
  for (std::size_t i = 1; i < bytes.size(); i += 2) ids.push_back(bytes[i]);
  return ids;
}

std::vector<int> sortIds(const std::vector<Item>& items, LoggingComparator& comparator) {
  std::vector<std::uint8_t> bytes = flatten(items);
  sortRecords(bytes.data(), static_cast<std::uint32_t>(items.size()), 2, comparator);
  return idsOf(bytes);
}

// The same algorithm written as directly as possible, on whole elements and
// with recursion instead of the explicit stack (disjoint ranges can be
// finished in any order, so the result must be the same).
void referenceSort(std::vector<Item>& v, int lo, int hi) {
  const int size = hi - lo + 1;
  if (size <= 1) return;
  if (size <= 8) {
    for (int top = hi; top > lo; --top) {
      int max = lo;
      for (int p = lo + 1; p <= top; ++p) {
        if (v[max].key <= v[p].key) max = p;
      }
      std::swap(v[max], v[top]);
    }
    return;
  }
  std::swap(v[lo + size / 2], v[lo]);
  const std::uint8_t pivot = v[lo].key;
  int loguy = lo, higuy = hi + 1;
  for (;;) {
    do ++loguy;
    while (loguy <= hi && pivot > v[loguy].key);
    do --higuy;
    while (higuy > lo && pivot < v[higuy].key);
    if (higuy < loguy) break;
    std::swap(v[loguy], v[higuy]);
  }
  std::swap(v[lo], v[higuy]);
  referenceSort(v, lo, higuy - 1);
  referenceSort(v, loguy, hi);
}

std::vector<int> referenceIds(std::vector<Item> items) {
  referenceSort(items, 0, static_cast<int>(items.size()) - 1);
  std::vector<int> ids;
  for (const Item& item : items) ids.push_back(item.id);
  return ids;
}

std::vector<Item> makeItems(const std::vector<int>& keys) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    items.push_back({static_cast<std::uint8_t>(keys[i]), static_cast<std::uint8_t>(i)});
  }
  return items;
}

TEST(RecordSort, FewerThanTwoRecordsOrZeroWidthAreNotTouched) {
  LoggingComparator comparator;
  std::vector<std::uint8_t> bytes = {9, 0, 1, 1};
  sortRecords(bytes.data(), 1, 2, comparator);
  sortRecords(bytes.data(), 2, 0, comparator);
  sortRecords(nullptr, 0, 2, comparator);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{9, 0, 1, 1}));
  EXPECT_TRUE(comparator.calls.empty());
}

TEST(RecordSort, SelectionSortLetsTheLastEqualMaximumWin) {
  LoggingComparator comparator;
  // Keys 1, 1, 0: the second 1 is taken as the maximum and moved to the end.
  EXPECT_EQ(sortIds(makeItems({1, 1, 0}), comparator), (std::vector<int>{2, 0, 1}));
  const std::vector<std::pair<int, int>> calls = {{0, 1}, {1, 2}, {0, 2}};
  EXPECT_EQ(comparator.calls, calls);
}

TEST(RecordSort, EightRecordsUseOnlySelection) {
  LoggingComparator comparator;
  const std::vector<Item> items = makeItems({3, 1, 4, 1, 5, 9, 2, 6});
  EXPECT_EQ(sortIds(items, comparator), (std::vector<int>{3, 1, 6, 0, 2, 4, 7, 5}));
  // Selection over 8 records makes 7 + 6 + ... + 1 comparisons, the first of
  // them against the first record of the range.
  EXPECT_EQ(comparator.calls.size(), 28u);
  EXPECT_EQ(comparator.calls.front(), std::make_pair(0, 1));
}

TEST(RecordSort, NineEqualRecordsTakeOnePartition) {
  LoggingComparator comparator;
  // The middle record (id 4) becomes the pivot; both scans stop at every
  // record and swap; the pivot lands at position 4; each part of four is
  // left as it is by selection.
  EXPECT_EQ(sortIds(makeItems({7, 7, 7, 7, 7, 7, 7, 7, 7}), comparator),
            (std::vector<int>{5, 8, 7, 6, 4, 0, 3, 2, 1}));
  // 10 comparisons of the partition (all against the pivot), then 6 in each
  // selection of four.
  ASSERT_EQ(comparator.calls.size(), 22u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(comparator.calls[i].first, 4) << i;
}

TEST(RecordSort, NineDistinctRecords) {
  LoggingComparator comparator;
  EXPECT_EQ(sortIds(makeItems({8, 7, 6, 5, 4, 3, 2, 1, 0}), comparator),
            (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(RecordSort, AgreesWithTheReferenceOnManyTies) {
  std::mt19937 random(20020613);
  for (int round = 0; round < 400; ++round) {
    const int count = static_cast<int>(random() % 200);
    const int distinct = 1 + static_cast<int>(random() % 6);
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(static_cast<int>(random() % distinct));
    const std::vector<Item> items = makeItems(keys);
    LoggingComparator comparator;
    const std::vector<int> ids = sortIds(items, comparator);
    ASSERT_EQ(ids, referenceIds(items)) << "round " << round;
    for (std::size_t i = 1; i < ids.size(); ++i) ASSERT_LE(keys[ids[i - 1]], keys[ids[i]]);
  }
}

// The block partition must make exactly the exchanges of the scans: the same
// permutation of equal records, on inputs with few and with many distinct
// keys, short and long ranges, runs and reversed runs. Records of 8 bytes,
// which take a sorter made for that width, must be permuted as records of
// any other width.
TEST(RecordSort, BlockPartitionLeavesTheSamePermutation) {
  struct Case {
    const char* name;
    std::uint32_t count;
    std::uint32_t distinct;  // 0: the record's own number
    bool ascending;
  };
  const Case cases[] = {
      {"one key", 500, 1, false},         {"two keys", 700, 2, false},
      {"few keys", 3000, 7, false},       {"many ties", 5000, 300, false},
      {"all distinct", 5000, 0, false},   {"sorted with ties", 4000, 900, true},
      {"sorted distinct", 4000, 0, true}, {"just above selection", 9, 3, false},
      {"one block", 70, 20, false},       {"a few blocks", 260, 40, false},
  };
  const auto compare = [](const std::uint8_t* a, const std::uint8_t* b) {
    const int x = a[0] << 8 | a[1], y = b[0] << 8 | b[1];
    return (x > y) - (x < y);
  };
  // Records of width bytes: a 16-bit key, the record's own 16-bit number,
  // then zeros.
  const auto records = [](const std::vector<std::uint32_t>& keys, std::uint32_t width) {
    std::vector<std::uint8_t> bytes(keys.size() * width);
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
      bytes[i * width] = static_cast<std::uint8_t>(keys[i] >> 8);
      bytes[i * width + 1] = static_cast<std::uint8_t>(keys[i]);
      bytes[i * width + 2] = static_cast<std::uint8_t>(i >> 8);
      bytes[i * width + 3] = static_cast<std::uint8_t>(i);
    }
    return bytes;
  };
  const auto numbers = [](const std::vector<std::uint8_t>& bytes, std::uint32_t width) {
    std::vector<std::uint32_t> out;
    for (std::size_t p = 0; p < bytes.size(); p += width)
      out.push_back(bytes[p + 2] << 8 | bytes[p + 3]);
    return out;
  };
  std::mt19937 random(1963);
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {
      std::vector<std::uint32_t> keys(c.count);
      for (std::uint32_t i = 0; i < c.count; ++i) {
        std::uint32_t key = c.distinct == 0 ? i : static_cast<std::uint32_t>(random() % c.distinct);
        if (c.ascending) key = c.distinct == 0 ? i : i * c.distinct / c.count;
        if (c.distinct == 0 && !c.ascending) key = static_cast<std::uint32_t>(random() % 65536);
        keys[i] = key;
      }
      std::vector<std::uint8_t> byScans = records(keys, 4);
      sortRecordsBy(byScans.data(), c.count, 4, compare);
      const std::vector<std::uint32_t> expected = numbers(byScans, 4);
      for (const std::uint32_t width : {4u, 8u, 12u}) {
        std::vector<std::uint8_t> byBlocks = records(keys, width);
        sortCheapRecordsBy(byBlocks.data(), c.count, width, compare);
        ASSERT_EQ(numbers(byBlocks, width), expected)
            << c.name << ", round " << round << ", width " << width;
        std::vector<std::uint8_t> scanned = records(keys, width);
        sortRecordsBy(scanned.data(), c.count, width, compare);
        ASSERT_EQ(numbers(scanned, width), expected)
            << c.name << ", round " << round << ", width " << width;
      }
    }
  }
}

TEST(RecordSort, LargeOrderedAndReversedInputs) {
  // Wide records; the ids do not fit a byte here, so only sortedness counts.
  class ByValue : public RecordComparator {
   public:
    std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override {
      const std::uint32_t x = a[0] << 16 | a[1] << 8 | a[2];
      const std::uint32_t y = b[0] << 16 | b[1] << 8 | b[2];
      return (x > y) - (x < y);
    }
  } comparator;
  for (bool reversed : {false, true}) {
    const std::uint32_t n = 100000;
    std::vector<std::uint8_t> bytes(n * 5);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t v = reversed ? n - i : i;
      bytes[i * 5] = static_cast<std::uint8_t>(v >> 16);
      bytes[i * 5 + 1] = static_cast<std::uint8_t>(v >> 8);
      bytes[i * 5 + 2] = static_cast<std::uint8_t>(v);
    }
    sortRecords(bytes.data(), n, 5, comparator);
    for (std::uint32_t i = 1; i < n; ++i) {
      ASSERT_LE(comparator.compare(&bytes[(i - 1) * 5], &bytes[i * 5]), 0) << i;
    }
  }
}

}  // namespace
}  // namespace qvx::internal
