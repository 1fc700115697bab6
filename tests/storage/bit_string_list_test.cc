/*
 * Checks lists of bit strings: their exact stored bits, loading them back, editing, pool growth
 * and the sorted variant. A list keeps its entries either as 32-bit words or, in pool mode, as
 * byte runs in a shared pool with a length for each entry. Expected forms are spelled as texts of
 * "1" and "0" with helpers that do not use the library's coder; storedBits turns a list into such
 * a text, and bytesOfText with loadFrom turns a text back into a list. That lets the last tests
 * build damaged input by hand and demand a FormatError.
 */
#include "storage/bit_string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "storage/bit_stream.h"
#include "storage/sorted_bit_string_list.h"
#include "storage/word_buffer.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- Bit texts: "1" and "0", bit 0 first ----

// The GroupCode of value, written out independently of the library's coder.
std::string gc(std::uint32_t value) {
  // Five value bits at a time, lowest first, each group followed by a bit that says whether
  // another group comes. 40 is 8 + 1 * 32, so it gives "00010" "1" and then "10000" "0". The loop
  // runs at least once, which makes zero six "0" bits.
  std::string text;
  do {
    for (int i = 0; i < 5; ++i) text.push_back((value >> i) & 1 ? '1' : '0');
    value >>= 5;
    text.push_back(value != 0 ? '1' : '0');
  } while (value != 0);
  return text;
}

std::string bitsOf(std::uint32_t value, std::uint32_t n) {
  std::string text;
  for (std::uint32_t i = 0; i < n; ++i) text.push_back((value >> i) & 1 ? '1' : '0');
  return text;
}

// Exactly the bits that table.store writes.
std::string storedBits(const BitStringTable& table) {
  PassiveWordBuffer words(Direction::Write);
  words.allocate(1024);
  BitStream out(Direction::Write);
  out.attach(words);
  table.store(out);
  // Must be taken before flush(), which pushes the part-filled word and would count its padding.
  // An empty pool list gives 0 * 32 + 13 = 13 bits.
  const std::uint32_t total = words.pos() * 32 + out.bits();
  out.flush();
  std::string text;
  for (std::uint32_t k = 0; k < total; ++k) {
    text.push_back((words.items()[k / 32] >> (k % 32)) & 1 ? '1' : '0');
  }
  return text;
}

// The stored bytes of a bit text (padded to whole words).
Bytes bytesOfText(const std::string& text) {
  // Rounded up to whole 4-byte words, since a shorter tail never makes a word when read: 33 bits
  // take 8 bytes.
  Bytes bytes(((text.size() + 31) / 32) * 4, 0);
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '1') bytes[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
  }
  return bytes;
}

// Loads table from stored bytes through a stream, as the codec does.
void loadFrom(BitStringTable& table, const Bytes& bytes) {
  // The whole reading chain ends with this call, while the tests go on to read entries, so the
  // table cannot depend on the stream after load.
  testing::VectorStream stream(bytes);
  WordBuffer words(Direction::Read);
  words.attach(16, stream);
  BitStream in(Direction::Read);
  in.attach(words);
  table.load(in);
}

Bytes entryBytes(const BitStringTable& table, std::uint32_t i) {
  std::uint32_t length = 0;
  const std::uint8_t* data = table.entryData(i, &length);
  // In word mode an entry is 4 bytes whatever its length says. In pool mode the bits above the
  // length in the last byte carry no meaning and are cleared, so that entries can be compared as
  // bytes: 0xFD with length 3 becomes 0x05.
  Bytes bytes(data, data + (table.isWordMode() ? 4 : bitStringBytes(length)));
  if (!table.isWordMode() && length % 8 != 0) bytes.back() &= (1u << (length % 8)) - 1;
  return bytes;
}

// ---- compareBitStrings ----

TEST(CompareBitStringsTest, OrdersByByteValues) {
  struct Case {
    Bytes a;
    std::uint32_t la;
    Bytes b;
    std::uint32_t lb;
    int expected;
  };
  const Case cases[] = {
      {{0x41, 0x42}, 16, {0x41, 0x42}, 16, 0},
      {{0x41, 0x42}, 16, {0x41, 0x42, 0x43}, 24, -1},  // a prefix is smaller
      {{0x41, 0x42, 0x43}, 24, {0x41, 0x42}, 16, 1},
      {{0x01}, 8, {0x02}, 8, -1},
      {{0x0D}, 3, {0x05}, 3, 0},  // only the low 3 bits count
      {{0x06}, 3, {0x05}, 3, 1},
      {{0x0F}, 4, {0x07}, 3, 1},  // equal over 3 bits: the longer is greater
      {{0x80}, 8, {0x01}, 8, 1},  // numeric, not bit by bit from bit 0
      {{0x41, 0xFE}, 9, {0x41, 0x01}, 12, -1},
      {{}, 0, {}, 0, 0},
      {{}, 0, {0x00}, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareBitStrings(c.a.data(), c.la, c.b.data(), c.lb), c.expected)
        << c.la << " against " << c.lb << " bits, first bytes " << (c.a.empty() ? -1 : c.a[0]);
  }
}

// ---- Stored form ----

TEST(BitStringListTest, StoredFormOfEmptyLists) {
  // An empty word list stores its count (6 bits) and the mode bit. An empty pool list adds the
  // pool size, another 6 bits.
  BitStringList words;
  words.reset(true, 0, 0);
  EXPECT_EQ(storedBits(words), gc(0) + "1");
  EXPECT_EQ(storedBits(words).size(), 7u);
  BitStringList pool;
  pool.reset(false, 0, 0);
  EXPECT_EQ(storedBits(pool), gc(0) + "0" + gc(0));
  EXPECT_EQ(storedBits(pool).size(), 13u);
}

TEST(BitStringListTest, StoredFormInPoolMode) {
  BitStringList list;
  list.reset(false, 0, 16);
  const std::uint8_t a = 0x41, b = 0xC2, c = 0xFD;
  // Three entries of one byte each and an empty one make the pool size 3 behind the count 4. Each
  // length is stored as a sign and a difference from the length before it, starting from 0. Of
  // 0xFD only the low 3 bits, 0x5, are stored.
  list.add(&a, 8);
  list.add(&b, 8);
  list.add(&c, 3);
  list.add(nullptr, 0);
  // Lengths 8, 8, 3, 0: sign 0 delta 8; sign 0 delta 0; sign 1 delta 5;
  // sign 1 delta 3 and no data.
  EXPECT_EQ(storedBits(list), gc(4) + "0" + gc(3) +                //
                                  "0" + gc(8) + bitsOf(0x41, 8) +  //
                                  "0" + gc(0) + bitsOf(0xC2, 8) +  //
                                  "1" + gc(5) + bitsOf(0x5, 3) +   //
                                  "1" + gc(3));
}

TEST(BitStringListTest, StoredFormInWordMode) {
  BitStringList list;
  list.reset(true, 0, 0);
  // Setting index 0 and then 1 on an empty list extends it. Word mode stores neither pool size nor
  // lengths, just each word as a GroupCode.
  list.setWord(0, 40);
  list.setWord(1, 0xFFFFFFFF);
  EXPECT_EQ(storedBits(list), gc(2) + "1" + gc(40) + gc(0xFFFFFFFF));
}

// Several lists of both modes, back to back in one stream, come back whole.
TEST(BitStringListTest, StoreLoadRoundTrip) {
  std::mt19937 random(5);
  const std::uint32_t lengths[] = {0, 1, 7, 8, 9, 31, 32, 33, 64, 100, 3, 0, 17, 200, 2};
  std::vector<BitStringList> lists(4);
  lists[0].reset(false, 0, 16);
  lists[1].reset(false, 0, 0);
  lists[2].reset(true, 0, 0);
  lists[3].reset(false, 0, 1);  // stays empty
  for (std::uint32_t length : lengths) {
    Bytes data(32);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    lists[0].add(data.data(), length);
    // Halving the lengths gives the second list a different set of sizes, and its grow step of 0
    // takes the other way of growing the pool.
    lists[1].add(data.data(), length / 2);
    lists[2].add(data.data(), 32);
  }
  testing::VectorStream stream;
  {
    WordBuffer words(Direction::Write);
    words.attach(4, stream);
    BitStream out(Direction::Write);
    out.attach(words);
    for (const BitStringList& list : lists) list.store(out);
    out.flush();
  }
  WordBuffer words(Direction::Read);
  stream.seekAbsolute(0);
  words.attach(3, stream);
  BitStream in(Direction::Read);
  in.attach(words);
  // All lists are read through the same bit stream, so each load must stop exactly at its own last
  // bit or the next list would start in the wrong place.
  for (const BitStringList& list : lists) {
    BitStringList loaded;
    loaded.reset(true, 3, 77);  // replaced by the load, except the grow step
    loaded.load(in);
    EXPECT_EQ(loaded.growStep(), 77u);
    ASSERT_EQ(loaded.count(), list.count());
    EXPECT_EQ(loaded.isWordMode(), list.isWordMode());
    // After a load maxLength() is never below 32, even when the list is empty or its entries are
    // shorter, so the expected maximum starts there.
    std::uint32_t longest = 32;
    for (std::uint32_t i = 0; i < list.count(); ++i) {
      EXPECT_EQ(loaded.lengthOf(i), list.lengthOf(i)) << i;
      EXPECT_EQ(entryBytes(loaded, i), entryBytes(list, i)) << i;
      longest = std::max(longest, list.lengthOf(i));
    }
    EXPECT_EQ(loaded.maxLength(), longest);
  }
}

// A replaced entry leaves its old bytes in the pool; a store and load gives a
// pool of the stored size with the live entries packed at its start.
TEST(BitStringListTest, LoadPacksAReplacedPool) {
  BitStringList list;
  list.reset(false, 0, 8);
  const std::uint8_t bytes[] = {0x11, 0x22, 0x33};
  list.add(bytes, 8);
  list.add(bytes + 1, 8);
  list.add(bytes + 2, 8);
  const std::uint8_t wide[] = {0xAB, 0xCD};
  // The wider value does not fit in the old place and is put at the end of the pool: 3 bytes plus
  // 2 make 5 used, of which the byte 0x22 is dead.
  list.setAt(1, wide, 16);
  EXPECT_EQ(list.poolUsed(), 5u);

  BitStringList loaded;
  loadFrom(loaded, bytesOfText(storedBits(list)));
  EXPECT_EQ(loaded.poolCapacity(), 5u);
  EXPECT_EQ(loaded.poolUsed(), 4u);
  // In pool mode valueAt() is the byte offset of the entry. Packed lengths of 1, 2 and 1 bytes
  // give the offsets 0, 1 and 3, so 4 of the 5 bytes are used.
  EXPECT_EQ(loaded.valueAt(0), 0u);
  EXPECT_EQ(loaded.valueAt(1), 1u);
  EXPECT_EQ(loaded.valueAt(2), 3u);
  EXPECT_EQ(entryBytes(loaded, 1), (Bytes{0xAB, 0xCD}));
}

// ---- Editing ----

TEST(BitStringListTest, SetAtPastTheEndGrowsTheList) {
  for (bool wordMode : {false, true}) {
    SCOPED_TRACE(wordMode);
    BitStringList list;
    list.reset(wordMode, 2, 0);
    const std::uint8_t data[] = {1, 2, 3, 4};
    // The list starts with two entries, so index 5 also creates 2, 3 and 4. Those get the value 0
    // and the length an empty slot has in that mode: 32 bits for a word, 0 in a pool.
    list.setAt(5, data, 8);
    ASSERT_EQ(list.count(), 6u);
    for (std::uint32_t i = 2; i < 5; ++i) {
      EXPECT_EQ(list.valueAt(i), 0u);
      EXPECT_EQ(list.lengthOf(i), wordMode ? 32u : 0u);
    }
    EXPECT_EQ(list.lengthOf(5), 8u);
    // Word mode takes all four bytes, lowest first, though the length given is 8. In pool mode the
    // value is an offset, and this is the first data in the pool.
    EXPECT_EQ(list.valueAt(5), wordMode ? 0x04030201u : 0u);
    // A plain list refuses to shrink this way; setting the count it already has is accepted.
    EXPECT_THROW(list.setCount(5), UserError);
    list.setCount(6);
    EXPECT_EQ(list.count(), 6u);
  }
}

TEST(BitStringListTest, EmptyEntryCopiesNoBytes) {
  BitStringList list;
  list.reset(false, 0, 4);
  // A null pointer is allowed for an entry of length 0. Copying it out must report the length and
  // leave the destination as it was.
  list.add(nullptr, 0);
  std::uint8_t dest[2] = {0x5A, 0x5A};
  std::uint32_t length = 99;
  list.copyEntry(0, dest, &length);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(dest[0], 0x5A);
}

TEST(BitStringListTest, PoolGrowsInWholeSteps) {
  struct Case {
    std::uint32_t growStep;
    std::vector<std::uint32_t> entryBytes;
    std::vector<std::uint32_t> capacities;
  };
  // With step 4 the totals 5, 6, 9 and 9 round up to 8, 8, 12 and 12. With step 0 the capacity
  // doubles from 5 to 10 and 20; the last entry needs 11 + 30 = 41, more than 40, so exactly 41 is
  // taken.
  const Case cases[] = {
      {4, {5, 1, 3, 0}, {8, 8, 12, 12}},
      {1024, {1, 1}, {1024, 1024}},
      {0, {5, 1, 5, 30}, {5, 10, 20, 41}},  // no step: doubling, or what is needed
  };
  const Bytes data(64, 0x7E);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.growStep);
    BitStringList list;
    list.reset(false, 0, c.growStep);
    for (std::size_t i = 0; i < c.entryBytes.size(); ++i) {
      list.add(data.data(), 8 * c.entryBytes[i]);
      EXPECT_EQ(list.poolCapacity(), c.capacities[i]) << "after entry " << i;
    }
  }
}

// An entry copied from the list's own pool survives the pool's growth.
TEST(BitStringListTest, AddsAnEntryOfItsOwnPool) {
  BitStringList list;
  // A step of 1 leaves no spare room, so each 3-byte add below has to grow the pool while its
  // source pointer still points into it.
  list.reset(false, 0, 1);
  const std::uint8_t data[] = {0x12, 0x34, 0x56};
  list.add(data, 24);
  for (int i = 0; i < 3; ++i) {
    std::uint32_t length = 0;
    const std::uint8_t* own = list.entryData(0, &length);
    list.add(own, length);
  }
  list.insertAt(1, list.entryData(3, nullptr), 24);
  for (std::uint32_t i = 0; i < list.count(); ++i) {
    EXPECT_EQ(entryBytes(list, i), (Bytes{0x12, 0x34, 0x56}));
  }
}

TEST(BitStringListTest, InsertAtAndMaxLength) {
  BitStringList list;
  EXPECT_EQ(list.maxLength(), 32u);
  list.reset(false, 0, 8);
  EXPECT_EQ(list.maxLength(), 0u);
  const std::uint8_t a = 'a', b = 'b', c = 'c';
  list.add(&a, 8);
  list.add(&c, 3);
  list.insertAt(1, &b, 5);
  // The list has 3 entries, so 3 would be the last index allowed, at the end. Unlike setAt,
  // insertAt does not fill a gap, and the refused call leaves the count alone.
  EXPECT_THROW(list.insertAt(4, &b, 8), UserError);
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(list.lengthOf(1), 5u);
  EXPECT_EQ(entryBytes(list, 1), Bytes{'b' & 0x1F});
  EXPECT_EQ(list.maxLength(), 8u);

  BitStringList copy;
  // The copy starts in the other mode with its own grow step: assign() takes over mode and entries
  // but leaves the step at 64.
  copy.reset(true, 0, 64);
  copy.assign(list);
  EXPECT_FALSE(copy.isWordMode());
  EXPECT_EQ(copy.growStep(), 64u);
  ASSERT_EQ(copy.count(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(entryBytes(copy, i), entryBytes(list, i));

  list.reset(true, 1, 0);
  EXPECT_EQ(list.maxLength(), 32u);
  list.clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_TRUE(list.isWordMode());
}

// ---- SortedBitStringList ----

TEST(SortedBitStringListTest, InsertSortedAndFind) {
  SortedBitStringList list;
  // A sorted list ignores the initial count of 5, as five blank entries would have no place in an
  // order.
  list.reset(false, 5, 16);
  EXPECT_EQ(list.count(), 0u);
  std::uint32_t position = 99;
  const std::uint8_t k1 = 1, k2 = 2, k3 = 3, k9 = 9;
  EXPECT_FALSE(list.find(&k1, 8, &position));
  // When the key is missing, find() still sets the position to where it would be inserted: 0 in an
  // empty list, and the count when the key is greater than all entries.
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(list.insertSorted(&k3, 8), 0u);
  EXPECT_EQ(list.insertSorted(&k1, 8), 0u);
  EXPECT_EQ(list.insertSorted(&k2, 8), 1u);
  EXPECT_EQ(entryBytes(list, 0), Bytes{1});
  EXPECT_EQ(entryBytes(list, 2), Bytes{3});
  EXPECT_FALSE(list.find(&k9, 8, &position));
  EXPECT_EQ(position, 3u);
  EXPECT_TRUE(list.find(&k2, 8, &position));
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(list.insertSorted(&k2, 8), 1u);  // a duplicate goes before its equal
  EXPECT_EQ(list.add(&k9, 8), 4u);           // add keeps the order too
  EXPECT_TRUE(list.isSorted());
}

// Many keys: the search places every key where a sort would, and finds each
// one. (Over whole bytes, or over one length, the order is a total order;
// strings that end inside different bytes at different lengths need not
// compare transitively, so no sort could be the reference for them.)
TEST(SortedBitStringListTest, AgreesWithASort) {
  std::mt19937 random(9);
  for (bool wholeBytes : {true, false}) {
    for (std::uint32_t n : {1u, 2u, 3u, 4u, 17u, 200u}) {
      SCOPED_TRACE(::testing::Message() << n << (wholeBytes ? " byte keys" : " 13-bit keys"));
      SortedBitStringList list;
      list.reset(false, 0, 64);
      std::vector<std::pair<Bytes, std::uint32_t>> keys;
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t length = wholeBytes ? 8 * (random() % 4) : 13;
        Bytes key(bitStringBytes(length));
        // Byte values from 0 to 3 make equal keys frequent, so duplicates are tested too.
        for (auto& byte : key) byte = static_cast<std::uint8_t>(random() % 4);
        if (length % 8 != 0) key.back() &= (1u << (length % 8)) - 1;
        keys.emplace_back(key, length);
        list.insertSorted(key.data(), length);
      }
      ASSERT_TRUE(list.isSorted());
      std::sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
        return compareBitStrings(x.first.data(), x.second, y.first.data(), y.second) < 0;
      });
      for (std::uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(list.lengthOf(i), keys[i].second);
        EXPECT_EQ(entryBytes(list, i), keys[i].first);
        std::uint32_t position = 0;
        ASSERT_TRUE(list.find(keys[i].first.data(), keys[i].second, &position));
        // With duplicates find() may stop at any of the equal entries, so the content at the
        // position is compared and not the position itself.
        EXPECT_EQ(list.lengthOf(position), keys[i].second);
        EXPECT_EQ(entryBytes(list, position), keys[i].first);
      }
    }
  }
}

TEST(SortedBitStringListTest, EditingThatCouldBreakTheOrderIsRefused) {
  SortedBitStringList list;
  list.reset(false, 0, 8);
  const std::uint8_t keys[] = {5, 7, 0xFF};
  list.insertSorted(&keys[0], 3);
  list.insertSorted(&keys[1], 8);
  list.insertSorted(&keys[2], 8);
  EXPECT_EQ(list.maxLength(), 8u);
  // setAt, setWord and assign are ignored without an exception: the count stays 3 and entry 0
  // stays 5. A caller gets no sign that nothing was changed.
  list.setAt(0, &keys[2], 8);
  list.setWord(5, 1);
  BitStringList other;
  other.reset(false, 1, 8);
  list.assign(other);
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(entryBytes(list, 0), Bytes{5});
  // Here the rule is the reverse of the plain list: the count may go down but not stay the same or
  // rise. Cutting the end off keeps the order, and maxLength() is worked out again from what
  // remains, 3 bits for the entry 5.
  EXPECT_THROW(list.setCount(3), UserError);
  list.setCount(1);
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.maxLength(), 3u);
  list.setCount(0);
  EXPECT_EQ(list.maxLength(), 0u);
}

TEST(SortedBitStringListTest, LoadKeepsTheStoredOrder) {
  BitStringList unsorted;
  unsorted.reset(false, 0, 8);
  const std::uint8_t keys[] = {3, 1, 2};
  for (const std::uint8_t& key : keys) unsorted.add(&key, 8);
  SortedBitStringList list;
  // Loading neither sorts nor rejects: 3, 1, 2 stay as stored, and isSorted() is the way to find
  // out.
  loadFrom(list, bytesOfText(storedBits(unsorted)));
  ASSERT_EQ(list.count(), 3u);
  EXPECT_EQ(entryBytes(list, 0), Bytes{3});
  EXPECT_FALSE(list.isSorted());
  EXPECT_EQ(list.maxLength(), 32u);
}

// ---- Hostile stored forms ----

// Damaged counts, pool sizes and lengths end in FormatError, with no memory
// spent on what the data cannot back.
TEST(BitStringListTest, HostileLoadIsFormatError) {
  struct Case {
    const char* what;
    std::string bits;
  };
  const std::uint32_t kMax = 0xFFFFFFFF;
  // Each text breaks one rule. A 9-bit entry needs 2 bytes of a 1-byte pool; three 1-byte entries
  // meet a pool of 2; a sign bit with delta 1 takes the first length below 0. In the last row all
  // continuation bits are set, so the count is still unfinished when the data ends.
  const Case cases[] = {
      {"word count without words", gc(kMax) + "1" + gc(1) + gc(2)},
      {"pool count without entries", gc(kMax) + "0" + gc(4) + "0" + gc(8) + bitsOf(1, 8)},
      {"huge pool, huge entry, no data", gc(1) + "0" + gc(kMax) + "0" + gc(kMax)},
      {"entry overruns the pool", gc(1) + "0" + gc(1) + "0" + gc(9) + bitsOf(0x1FF, 9)},
      {"entries overrun the pool", gc(3) + "0" + gc(2) + ("0" + gc(8) + bitsOf(1, 8)) +
                                       ("0" + gc(0) + bitsOf(2, 8)) + ("0" + gc(0) + bitsOf(3, 8))},
      {"length below zero", gc(1) + "0" + gc(4) + "1" + gc(1)},
      {"data cut short", gc(1) + "0" + gc(8) + "0" + gc(64) + std::string(20, '1')},
      {"count cut short", std::string(32, '1')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool sorted : {false, true}) {
      SortedBitStringList sortedList;
      BitStringList plainList;
      // The load runs through the base class reference, so both list types must give the same
      // error and the same bounds.
      BitStringList& list = sorted ? sortedList : plainList;
      EXPECT_THROW(loadFrom(list, bytesOfText(c.bits)), FormatError);
      // The padding to whole words is zeros and can decode as one more entry. The first case
      // stores the words 1 and 2 and has 9 padding bits, enough for a third word of 0, hence the
      // bound of 3.
      EXPECT_LE(list.count(), 3u);
      // The pool size in the data can be as large as 0xFFFFFFFF, so memory beyond this limit may
      // be taken only as entry data really arrives.
      EXPECT_LE(list.poolCapacity(), BitStringList::kEagerPoolBytes);
    }
  }
}

// A pool larger than its entries need is legal (a list with replaced
// entries stores one); it is kept at the stored size.
TEST(BitStringListTest, LoadAcceptsSpareRoomInThePool) {
  BitStringList list;
  loadFrom(list, bytesOfText(gc(1) + "0" + gc(100) + "0" + gc(8) + bitsOf(0xAB, 8)));
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.poolCapacity(), 100u);
  EXPECT_EQ(list.poolUsed(), 1u);
  EXPECT_EQ(entryBytes(list, 0), Bytes{0xAB});
}

}  // namespace
}  // namespace qvx::internal
