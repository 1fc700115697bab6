// The record array: the sixteen orders, the rule that skips needless sorts,
// the binary search and the lookups.
#include "builder/record_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "builder/source_record.h"
#include "builder/source_record_comparator.h"
#include "record_fixture.h"

namespace qvx::internal {
namespace {

using testing::Key;
using testing::makeKey;
using testing::makeRecord;
using testing::Record;

// Reduces a comparison result to -1, 0 or 1, so the tables below fix its direction and not its
// size.
int sign(std::int32_t v) { return (v > 0) - (v < 0); }

TEST(SourceRecordComparator, ComparesTheFieldsOfEachOrder) {
  // a and b differ in every field: zip a<b, key a>b, CSTATE a>b, ZSTATE a<b.
  const Record a = makeRecord(1, "\x80", "NY", "AA");
  // Zip and key both probe unsigned comparison: read as signed, 0x80000000 and the byte 0x80 would
  // be negative, turning the expected results of orders 1 and 2 around.
  const Record b = makeRecord(0x80000000u, "\x01", "NJ", "ZZ");
  // c and d share zip; key c<d; CSTATE c>d.
  const Record c = makeRecord(7, "AB", "NY", "NY");
  const Record d = makeRecord(7, "AC", "NJ", "NY");
  const int ab[18] = {0, -1, 1, 1, -1, -1, -1, 1, 1, 1, 1, -1, -1, 1, 1, 1, 1, 0};
  // The index is the order. c and d tie on zip and on ZSTATE, so orders 1 and 4 give 0, while
  // order 5 goes on to the key (-1) and order 6 to CSTATE (1).
  const int cd[18] = {0, 0, -1, 1, 0, -1, 1, -1, -1, 1, 1, -1, 1, -1, -1, 1, 1, 0};
  SourceRecordComparator comparator;
  for (std::uint32_t order = 0; order < 18; ++order) {
    comparator.order = order;
    EXPECT_EQ(sign(comparator.compare(a.data(), b.data())), ab[order]) << order;
    EXPECT_EQ(sign(comparator.compare(b.data(), a.data())), -ab[order]) << order;
    EXPECT_EQ(sign(comparator.compare(c.data(), d.data())), cd[order]) << order;
    EXPECT_EQ(comparator.compare(a.data(), a.data()), 0) << order;
  }
}

// Four records that are out of order under every order 1 to 16.
std::vector<Record> scrambled() {
  // No field repeats a value, so the leading field of an order settles it alone: the zips run 3,
  // 1, 4, 2 and the keys B, C, A, D. A sort that runs therefore has to move records.
  return {makeRecord(3, "B", "NY", "AA"), makeRecord(1, "C", "NJ", "ZZ"),
          makeRecord(4, "A", "PA", "CC"), makeRecord(2, "D", "AK", "BB")};
}

// Writes from index 0 without calling init, so the array must already have room for the records.
// The tests rely on this leaving the array's current order as it was.
void fill(RecordArray& array, const std::vector<Record>& records) {
  for (std::uint32_t i = 0; i < records.size(); ++i) array.set(i, records[i].data());
}

bool holds(const RecordArray& array, const std::vector<Record>& records) {
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    if (std::memcmp(array.at(i), records[i].data(), kSourceRecordSize) != 0) return false;
  }
  return true;
}

// Each pair sorts into the previous order and then refills, so the array still counts as being in
// that order while its records are scrambled. A skipped sort leaves them scrambled and one that
// runs moves them. For example, 5 to 1 skips because zip then key is already in zip order, while 1
// to 5 must sort to settle the keys.
TEST(RecordArray, SelectOrderSkipsOnlyWhenThePreviousOrderProvidesTheNew) {
  // The pairs (previous, new) after which no sort is needed.
  const std::set<std::pair<int, int>> skips = {
      {1, 1},   {5, 1},   {6, 1},   {11, 1},  {12, 1},  {2, 2},   {7, 2},  {8, 2},  {13, 2},
      {14, 2},  {3, 3},   {9, 3},   {10, 3},  {15, 3},  {16, 3},  {4, 4},  {5, 5},  {11, 5},
      {6, 6},   {12, 6},  {7, 7},   {13, 7},  {8, 8},   {14, 8},  {9, 9},  {15, 9}, {10, 10},
      {16, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}};
  for (int previous = 0; previous <= 17; ++previous) {
    for (int next = 0; next <= 17; ++next) {
      RecordArray array;
      array.init(4);
      fill(array, scrambled());
      array.selectOrder(previous);
      fill(array, scrambled());  // undo whatever that sort did
      array.selectOrder(next);
      EXPECT_EQ(array.order(), static_cast<std::uint32_t>(next));
      const bool sorted = !holds(array, scrambled());
      const bool expectSort = next >= 1 && next <= 16 && !skips.contains({previous, next});
      EXPECT_EQ(sorted, expectSort) << previous << " -> " << next;
    }
  }
}

TEST(RecordArray, OrderThreeAfterSixteenKeepsTheArrayAndTwoAfterThreeSorts) {
  RecordArray array;
  array.init(4);
  fill(array, {makeRecord(9, "B", "NJ", "NJ"), makeRecord(8, "A", "NY", "NY"),
               makeRecord(7, "C", "NJ", "NJ"), makeRecord(6, "A", "NJ", "NJ")});
  array.selectOrder(OrderCityStateKeyZip);
  // Order 16 goes by CSTATE, then key, then zip: the NJ records come first with keys A, B, C (zips
  // 6, 9, 7), then the NY record with zip 8.
  const std::vector<std::uint32_t> zips16 = {6, 9, 7, 8};
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(recordZip(array.at(i)), zips16[i]);
  array.selectOrder(OrderCityState);
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(recordZip(array.at(i)), zips16[i]);
  // Order 3 promises nothing about keys, so this has to sort. Two records share key A, and which
  // of them comes first is not checked.
  array.selectOrder(OrderKey);
  EXPECT_EQ(recordKey(array.at(0))[0], 'A');
  EXPECT_EQ(recordKey(array.at(1))[0], 'A');
  EXPECT_EQ(recordKey(array.at(2))[0], 'B');
  EXPECT_EQ(recordKey(array.at(3))[0], 'C');
}

// Counts calls and compares the first byte of one-byte records.
class CountingComparator : public RecordComparator {
 public:
  std::int32_t compare(const std::uint8_t* a, const std::uint8_t* b) const override {
    ++calls;
    return static_cast<std::int32_t>(a[0]) - static_cast<std::int32_t>(b[0]);
  }
  mutable int calls = 0;
};

TEST(RecordArray, FindOnEmptyAndSingleRecordArrays) {
  CountingComparator comparator;
  RecordArray array;
  array.init(0, 1, &comparator);
  EXPECT_EQ(array.count(), 0u);
  EXPECT_EQ(array.recordSize(), 0u);
  const std::uint8_t probe[1] = {5};
  std::uint32_t index = 77;
  EXPECT_EQ(array.find(probe, index), 0);
  // A search in an empty array sets the index to 0, unlike a miss in an array with records, which
  // leaves the caller's 77 alone below.
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(comparator.calls, 0);

  array.init(1, 1, &comparator);
  const std::uint8_t record[1] = {6};
  array.set(0, record);
  index = 77;
  EXPECT_EQ(array.find(probe, index), 0);
  EXPECT_EQ(index, 77u);
  EXPECT_EQ(comparator.calls, 2);  // the one record, compared as lo and as hi
  EXPECT_EQ(array.find(record, index), 1);
  EXPECT_EQ(index, 0u);
}

TEST(RecordArray, FindSearchesEveryPosition) {
  CountingComparator comparator;
  for (std::uint32_t n = 1; n <= 20; ++n) {
    RecordArray array;
    array.init(n, 1, &comparator);
    for (std::uint32_t i = 0; i < n; ++i) {
      // Stored values are odd, so each even probe falls below or between them: for n = 3 the array
      // holds 1, 3, 5 and the misses are 0, 2, 4. The largest probe, 41 for n = 20, still fits the
      // one-byte record.
      const std::uint8_t value = static_cast<std::uint8_t>(2 * i + 1);
      array.set(i, &value);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t present = static_cast<std::uint8_t>(2 * i + 1);
      const std::uint8_t absent = static_cast<std::uint8_t>(2 * i);
      std::uint32_t index = 999;
      EXPECT_EQ(array.find(&present, index), 1);
      EXPECT_EQ(index, i);
      index = 999;
      EXPECT_EQ(array.find(&absent, index), 0);
      EXPECT_EQ(index, 999u);
    }
    const std::uint8_t beyond = static_cast<std::uint8_t>(2 * n + 1);
    std::uint32_t index = 999;
    EXPECT_EQ(array.find(&beyond, index), 0);
  }
}

TEST(RecordArray, OrdersZeroAndAboveSixteenNeverSortAndCompareEqual) {
  for (std::uint32_t order : {0u, 17u}) {
    RecordArray array;
    array.init(4);
    fill(array, scrambled());
    array.selectOrder(OrderZip);
    fill(array, scrambled());
    array.selectOrder(order);
    EXPECT_TRUE(holds(array, scrambled()));
    array.sort();
    EXPECT_TRUE(holds(array, scrambled()));  // every pair compares equal
    const Record probe = makeRecord(12345, "nothing", "QQ", "QQ");
    std::uint32_t index = 9;
    // No stored record has these fields, yet the search reports a hit, because under these orders
    // whichever record it compares counts as equal.
    EXPECT_EQ(array.find(probe.data(), index), 1);
  }
}

TEST(RecordArray, Lookups) {
  RecordArray array;
  array.init(5);
  // Record 501 has different CSTATE and ZSTATE, so a lookup that read the wrong field would give
  // NY instead of NJ. SPRING appears under three CSTATEs for the hasKeyInState checks.
  fill(array, {makeRecord(501, "SPRING", "NY", "NJ"), makeRecord(10, "SPRING", "NJ", "NJ"),
               makeRecord(20, "SPRING", "PA", "PA"), makeRecord(30, "ALBANY", "NY", "NY"),
               makeRecord(40, "ZEBRA", "NY", "NY")});
  const std::uint8_t* out = nullptr;
  ASSERT_EQ(array.zipStateOf(501, out), 1);
  EXPECT_EQ(std::memcmp(out, "NJ", 2), 0);
  // A lookup selects the order it needs and so may move records; positions taken before it need
  // not hold afterwards.
  EXPECT_EQ(array.order(), static_cast<std::uint32_t>(OrderZip));
  ASSERT_EQ(array.keyOf(30, out), 1);
  EXPECT_EQ(std::memcmp(out, makeKey("ALBANY").data(), kCodedKeySize), 0);
  const std::uint8_t* untouched = nullptr;
  EXPECT_EQ(array.zipStateOf(502, untouched), 0);
  EXPECT_EQ(array.keyOf(0, untouched), 0);
  EXPECT_EQ(untouched, nullptr);

  const Key zebra = makeKey("ZEBRA");
  ASSERT_EQ(array.cityStateOf(zebra.data(), out), 1);
  EXPECT_EQ(std::memcmp(out, "NY", 2), 0);
  EXPECT_EQ(array.order(), static_cast<std::uint32_t>(OrderKey));
  // The zero padding counts in the comparison: ZEBRA has 0 where ZEBRAS has its final S, so a
  // shared prefix is no match.
  EXPECT_EQ(array.cityStateOf(makeKey("ZEBRAS").data(), untouched), 0);

  const Key spring = makeKey("SPRING");
  const std::uint8_t* ny = reinterpret_cast<const std::uint8_t*>("NY");
  const std::uint8_t* nj = reinterpret_cast<const std::uint8_t*>("NJ");
  const std::uint8_t* pa = reinterpret_cast<const std::uint8_t*>("PA");
  const std::uint8_t* ca = reinterpret_cast<const std::uint8_t*>("CA");
  // The binary search may land on any of the three SPRING records, so the lookup has to check the
  // neighbours on both sides to find every state.
  EXPECT_EQ(array.hasKeyInState(spring.data(), ny), 1);
  EXPECT_EQ(array.hasKeyInState(spring.data(), nj), 1);
  EXPECT_EQ(array.hasKeyInState(spring.data(), pa), 1);
  EXPECT_EQ(array.hasKeyInState(spring.data(), ca), 0);
  EXPECT_EQ(array.hasKeyInState(zebra.data(), pa), 0);
  EXPECT_EQ(array.hasKeyInState(makeKey("NOWHERE").data(), ny), 0);
}

TEST(RecordArray, HasKeyInStateFindsTheStateOnTheLastOfItsKey) {
  // Many records of one key; only the last one in order 2 has PA. The key
  // sorts after its neighbours on both sides so both scans have an end.
  RecordArray array;
  const std::uint32_t n = 40;
  array.init(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // Indexes 0 to 2 get AAA, 3 to 36 get MMM and 37 to 39 get ZZZ; the single PA is at 36, the
    // last MMM.
    const char* key = i < 3 ? "AAA" : (i >= n - 3 ? "ZZZ" : "MMM");
    const char* state = (i == n - 4) ? "PA" : "NY";
    array.set(i, makeRecord(i, key, state, state).data());
  }
  // Order 14 puts PA after NY within the key; order 2 then keeps that.
  array.selectOrder(OrderKeyCityStateZip);
  array.selectOrder(OrderKey);
  std::uint32_t lastMmm = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (recordKey(array.at(i))[0] == 'M') lastMmm = i;
  }
  // Checks the setup: if PA were not on the last MMM record, the lookup below could succeed
  // without reaching the end of the run.
  ASSERT_EQ(std::memcmp(recordCityState(array.at(lastMmm)), "PA", 2), 0);
  EXPECT_EQ(array.hasKeyInState(makeKey("MMM").data(), reinterpret_cast<const std::uint8_t*>("PA")),
            1);
}

TEST(RecordArray, InitReplacesTheBuffer) {
  RecordArray array;
  array.init(3);
  EXPECT_EQ(array.count(), 3u);
  EXPECT_EQ(array.recordSize(), kSourceRecordSize);
  array.init(0);
  EXPECT_EQ(array.count(), 0u);
  EXPECT_EQ(array.recordSize(), 0u);
}

}  // namespace
}  // namespace qvx::internal
