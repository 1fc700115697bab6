/*
 * Checks a map from bit-string keys to bit-string values: lookup by exact key, access by sorted
 * index, the place of duplicates, and the stored form. Lengths are counted in bits, so an 8-bit
 * key is one byte and a 9-bit value spans two. fillCodes supplies a shared four-entry map.
 * storeThenLoad pushes an object through a BitStream, a WordBuffer and an in-memory stream, then
 * back through a second set of the same layers.
 */
#include "storage/bit_string_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "storage/bit_stream.h"
#include "storage/word_buffer.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores with store, then loads into a fresh object with load.
template <typename Stored, typename Loaded>
void storeThenLoad(const Stored& stored, Loaded& loaded) {
  // The templates ask for no more than store(BitStream&) and load(BitStream&), so one type can be
  // stored and another loaded from its bits.
  testing::VectorStream stream;
  WordBuffer out(Direction::Write);
  out.attach(4, stream);
  BitStream writer(Direction::Write);
  writer.attach(out);
  stored.store(writer);
  // Bits of an unfinished word are still held back here; without the flush the reader would miss
  // the tail.
  writer.flush();
  stream.seekAbsolute(0);
  WordBuffer in(Direction::Read);
  in.attach(4, stream);
  BitStream reader(Direction::Read);
  reader.attach(in);
  loaded.load(reader);
}

// A map of single-byte symbols to codes of increasing length.
void fillCodes(BitStringMap& map) {
  map.init();
  // The symbols come unsorted, so the map has to order them itself.
  const std::uint8_t symbols[] = {'C', 'A', 'B', ' '};
  const std::uint8_t codes[] = {0x01, 0x02, 0x3FF & 0xFF, 0x00};
  const std::uint32_t lengths[] = {1, 2, 9, 0};
  for (int i = 0; i < 4; ++i) {
    // The second byte belongs to the value at length 9, where 0xFF and 0x01 form nine one-bits. At
    // lengths 0, 1 and 2 it lies beyond the value and must not reach a caller's buffer.
    const std::uint8_t code[2] = {codes[i], 0x01};
    map.insert(&symbols[i], 8, code, lengths[i]);
  }
}

TEST(BitStringMapTest, LookupFindsTheValueOfEachKey) {
  BitStringMap map;
  map.init();
  std::uint8_t dest[2] = {0x77, 0x77};
  std::uint32_t length = 99;
  const std::uint8_t a = 'A';
  EXPECT_FALSE(map.lookup(&a, 8, dest, &length));  // empty

  fillCodes(map);
  EXPECT_EQ(map.count(), 4u);
  EXPECT_EQ(map.maxValueLength(), 9u);
  EXPECT_TRUE(map.isSorted());
  struct Case {
    std::uint8_t key;
    Bytes value;
    std::uint32_t length;
  };
  const Case cases[] = {{'A', {0x02}, 2}, {'B', {0xFF, 0x01}, 9}, {'C', {0x01}, 1}, {' ', {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::uint8_t out[2] = {0x77, 0x77};
    ASSERT_TRUE(map.lookup(&c.key, 8, out, &length));
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(Bytes(out, out + c.value.size()), c.value);
    // A value of up to 8 bits leaves the 0x77 in out[1] alone; the nine bits of 'B' replace it
    // with 0x01.
    EXPECT_EQ(out[1], c.value.size() == 2 ? c.value[1] : 0x77);
  }
  const std::uint8_t absent = 'Z';
  EXPECT_FALSE(map.lookup(&absent, 8, dest, &length));
  EXPECT_FALSE(map.lookup(&a, 7, dest, &length));  // a prefix of a key is another key
  EXPECT_EQ(dest[0], 0x77);
  // Keys are in order: ' ', 'A', 'B', 'C'.
  map.copyValue(1, dest, &length);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(dest[0], 0x02);
}

TEST(BitStringMapTest, DuplicateKeyGoesBeforeItsEqual) {
  BitStringMap map;
  map.init();
  const std::uint8_t key = 'K', first = 1, second = 2;
  map.insert(&key, 8, &first, 8);
  map.insert(&key, 8, &second, 8);
  ASSERT_EQ(map.count(), 2u);
  std::uint8_t dest = 0;
  // The entry inserted last sits at index 0. A null length pointer is accepted.
  map.copyValue(0, &dest, nullptr);
  EXPECT_EQ(dest, 2);
  map.setValue(1, &second, 3);
  map.copyValue(1, &dest, nullptr);
  EXPECT_EQ(dest, 2);
}

TEST(BitStringMapTest, StoreLoadRoundTrip) {
  BitStringMap map;
  fillCodes(map);
  BitStringMap loaded;
  storeThenLoad(map, loaded);
  ASSERT_EQ(loaded.count(), 4u);
  EXPECT_TRUE(loaded.isSorted());
  EXPECT_EQ(loaded.maxValueLength(), 32u);  // a load starts from 32
  EXPECT_FALSE(loaded.keys().isWordMode());
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::uint32_t keyLength = 0;
    const std::uint8_t* key = loaded.keys().entryData(i, &keyLength);
    // Both buffers start at zero, so bytes that a short value leaves unwritten compare equal.
    std::uint8_t want[2] = {}, got[2] = {};
    std::uint32_t wantLength = 0, gotLength = 0;
    ASSERT_TRUE(map.lookup(key, keyLength, want, &wantLength));
    ASSERT_TRUE(loaded.lookup(key, keyLength, got, &gotLength));
    EXPECT_EQ(gotLength, wantLength);
    EXPECT_EQ(Bytes(got, got + 2), Bytes(want, want + 2));
  }
}

// A stored map whose value list is shorter than its key list would let a
// found key index past the values.
TEST(BitStringMapTest, LoadRefusesKeysWithoutValues) {
  // Writes keys first and values second, as two independent lists, so their counts can disagree:
  // here two keys against one value.
  struct TwoLists {
    BitStringList keys, values;
    void store(BitStream& out) const {
      keys.store(out);
      values.store(out);
    }
  } stored;
  stored.keys.reset(false, 0, 8);
  stored.values.reset(false, 0, 8);
  const std::uint8_t a = 'A', b = 'B';
  stored.keys.add(&a, 8);
  stored.keys.add(&b, 8);
  stored.values.add(&a, 8);
  BitStringMap loaded;
  EXPECT_THROW(storeThenLoad(stored, loaded), FormatError);
}

}  // namespace
}  // namespace qvx::internal
