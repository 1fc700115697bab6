/*
 * Pins down the edge behaviour of three storage containers: a byte buffer, a bit set and a growing
 * array of 32-bit integers. The bit set cases show its exact byte layout and what happens outside
 * its allocation. The array cases follow two things that change separately, the elements and the
 * recorded bit width, through set, add, fill, resize, assign and clear.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "common/failure.h"
#include "storage/bit_set.h"
#include "storage/byte_buffer.h"
#include "storage/uint_array.h"

namespace qvx::internal {
namespace {

std::vector<std::uint32_t> valuesOf(const UintArray& array) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t i = 0; i < array.count(); ++i) values.push_back(array.get(i));
  return values;
}

TEST(ByteBufferTest, AllocateReplacesTheBytes) {
  ByteBuffer buffer;
  std::uint8_t* bytes = buffer.allocate(5);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(buffer.size(), 5u);
  bytes[4] = 1;
  EXPECT_EQ(buffer.allocate(0), nullptr);
  EXPECT_EQ(buffer.size(), 0u);
  buffer.allocate(3);
  buffer.clear();
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(buffer.size(), 0u);
}

TEST(BitSetTest, AllocatesOneByteMoreThanTheWholeBytes) {
  // The size is bits / 8 + 1: 7 gives 0 + 1, 8 gives 1 + 1 and 16 gives 2 + 1, so a multiple of
  // eight still gets a spare byte.
  const std::uint32_t cases[][2] = {{0, 1}, {7, 1}, {8, 2}, {9, 2}, {16, 3}};
  for (const auto& c : cases) {
    BitSet set;
    set.allocate(c[0]);
    EXPECT_EQ(set.byteCount(), c[1]) << c[0] << " bits";
  }
}

TEST(BitSetTest, SetChangesOnlyItsBit) {
  BitSet set;
  set.allocate(16);
  set.set(9, 1);
  // get returns the bit in its place within the byte, not 0 or 1: bit 9 is bit 1 of byte 1, hence
  // 2.
  EXPECT_EQ(set.get(9), 2u);
  EXPECT_EQ(set.bytes()[0], 0x00);
  EXPECT_EQ(set.bytes()[1], 0x02);

  // Sixteen bits were requested but three bytes exist, so indexes 16 to 23 are writable too.
  for (std::uint32_t b = 0; b < 24; ++b) set.set(b, b % 3 == 0);
  EXPECT_EQ(set.bytes()[0], 0x49);  // bits 0, 3, 6
  EXPECT_EQ(set.bytes()[1], 0x92);  // bits 9, 12, 15
  // A nonzero value sets one bit, whatever its size: 7 at bit 10 turns byte 1 from 0x92 into 0x96,
  // and clearing bit 15 then leaves 0x16.
  set.set(10, 7);
  EXPECT_EQ(set.get(10), 4u);
  set.set(15, 0);
  EXPECT_EQ(set.get(15), 0u);
  EXPECT_EQ(set.get(12), 16u);
  EXPECT_EQ(set.bytes()[1], 0x16);
  EXPECT_EQ(set.bytes()[0], 0x49);
  EXPECT_EQ(set.bytes()[2], 0x24);  // bits 18, 21
  // Past the allocated bytes, or once cleared, nothing is read or written.
  EXPECT_EQ(set.get(40), 0u);
  set.clear();
  set.set(3, 1);
  EXPECT_EQ(set.get(3), 0u);
}

TEST(UintArrayTest, SetAndAddGrowTheArray) {
  UintArray array;
  array.set(4, 0);
  EXPECT_EQ(valuesOf(array), (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(array.width(), 1u);  // 0 needs one bit

  UintArray two;
  two.set(1, 7);
  EXPECT_EQ(two.add(3, 1), 1u);
  EXPECT_EQ(valuesOf(two), (std::vector<std::uint32_t>{0, 7, 0, 1}));
  // 7 + 0xFFFFFFFF wraps to 6. The width follows the stored sum, which needs three bits, not the
  // 32-bit addend.
  EXPECT_EQ(two.add(1, 0xFFFFFFFF), 6u);  // modulo 2^32
  EXPECT_EQ(two.width(), 3u);
  // This index would need a count of 2^32, which does not fit in 32 bits; the refusal leaves the
  // four elements in place.
  EXPECT_THROW(two.set(std::numeric_limits<std::uint32_t>::max(), 1), MemoryError);
  EXPECT_EQ(two.count(), 4u);
}

TEST(UintArrayTest, WidthIsAHighWaterMark) {
  UintArray array;
  array.resize(3, false);
  EXPECT_EQ(array.width(), 0u);
  array.set(0, 255);
  EXPECT_EQ(array.width(), 8u);
  array.set(1, 256);
  EXPECT_EQ(array.width(), 9u);
  array.set(1, 1);
  EXPECT_EQ(array.width(), 9u);  // overwriting never lowers it
  // fill replaces the whole array, so the width restarts from the new value. A fill with 0 gives
  // width 0, unlike set, which counts 0 as one bit.
  array.fill(3);
  EXPECT_EQ(array.width(), 2u);
  EXPECT_EQ(valuesOf(array), (std::vector<std::uint32_t>{3, 3, 3}));
  array.fill(0);
  EXPECT_EQ(array.width(), 0u);
  array.set(2, 0);
  EXPECT_EQ(array.width(), 1u);
  array.set(0, 0x80000000u);
  EXPECT_EQ(array.width(), 32u);

  UintArray empty;
  empty.fill(9);
  EXPECT_EQ(empty.width(), 0u);
}

TEST(UintArrayTest, ResizeKeepsOrZeroes) {
  UintArray array;
  array.set(0, 5);
  array.set(1, 6);
  array.resize(4, true);
  EXPECT_EQ(valuesOf(array), (std::vector<std::uint32_t>{5, 6, 0, 0}));
  array.resize(1, true);
  EXPECT_EQ(valuesOf(array), (std::vector<std::uint32_t>{5}));
  array.resize(3, false);
  EXPECT_EQ(valuesOf(array), (std::vector<std::uint32_t>{0, 0, 0}));
  EXPECT_EQ(array.width(), 3u);  // resize leaves it
  array.resize(0, true);
  EXPECT_EQ(array.count(), 0u);
  array.clear();
  EXPECT_EQ(array.width(), 0u);
}

TEST(UintArrayTest, AssignKeepsTheLargerWidth) {
  UintArray source;
  source.set(0, 2);
  source.set(2, 1);
  UintArray target;
  target.set(5, 1000);
  target.assign(source);
  EXPECT_EQ(valuesOf(target), (std::vector<std::uint32_t>{2, 0, 1}));
  // 1000 needs ten bits and the source's 2 needs two; the larger width stays although 1000 is
  // gone.
  EXPECT_EQ(target.width(), 10u);
  target.assign(target);
  EXPECT_EQ(valuesOf(target), (std::vector<std::uint32_t>{2, 0, 1}));
}

}  // namespace
}  // namespace qvx::internal
