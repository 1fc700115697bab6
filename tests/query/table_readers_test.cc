// The sorted table readers: finds through one window, the window's place at
// the end of a table, and what a damaged run or record number gives.
#include <gtest/gtest.h>

#include <cstring>

#include "common/failure.h"
#include "query/city_table_reader.h"
#include "query/state_table_reader.h"
#include "query/zip_table_reader.h"
#include "support/table_image.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::key22;
using testing::TableImage;
using testing::VectorStream;

// Key of city record i: ascending in i.
std::vector<std::uint8_t> cityKey(std::uint32_t i) {
  // The first byte alone orders the keys, as 2i + 1 grows with i; it fits a byte up to i = 127.
  // The fixed third byte leaves room to form a key that falls between two neighbours.
  return key22({static_cast<std::uint8_t>(2 * i + 1), static_cast<std::uint8_t>(i), 0x5A});
}

// n city records after a 3-byte lead-in; record i: key cityKey(i),
// stateIndex i % 3, zipFirst 2i, zipCount i + 1.
std::vector<std::uint8_t> cityImage(std::uint32_t n) {
  TableImage image;
  image.fill(3, 0);
  // Each record takes 22 + 1 + 2 + 2 = 27 bytes, so record i starts at byte 3 + 27i.
  for (std::uint32_t i = 0; i < n; ++i) {
    image.raw(cityKey(i).data(), 22);
    image.u8(static_cast<std::uint8_t>(i % 3));
    image.u16(static_cast<std::uint16_t>(2 * i));
    image.u16(static_cast<std::uint16_t>(i + 1));
  }
  return image.bytes();
}

TEST(CityTableReaderTest, FindsEveryKeyOfItsRun) {
  VectorStream stream(cityImage(40));
  CityTableReader reader;
  reader.checkedAttach(stream, 3, 40);
  // Attaching only notes where the table lies; the first find makes the first read.
  EXPECT_EQ(stream.reads, 0);
  for (std::uint32_t i = 0; i < 40; ++i) {
    RecordRun zips;
    ASSERT_TRUE(reader.findZipRange(cityKey(i).data(), {0, 40}, zips)) << i;
    EXPECT_EQ(zips.first, 2 * i);
    EXPECT_EQ(zips.count, i + 1);
    std::uint32_t state = 99;
    ASSERT_TRUE(reader.findStateIndex(cityKey(i).data(), {0, 40}, state));
    EXPECT_EQ(state, i % 3);
  }
  // One run of 40 records, made resident once.
  EXPECT_EQ(stream.reads, 1);
  // Values no find would leave by chance, to show that a miss does not write to its output.
  RecordRun untouched{7, 8};
  std::vector<std::uint8_t> absent = cityKey(5);
  // Key 5 begins 11, 5, 0x5A and key 6 begins 13, so 11, 5, 0x5B sorts between them.
  absent[2] = 0x5B;  // between keys 5 and 6
  EXPECT_FALSE(reader.findZipRange(absent.data(), {0, 40}, untouched));
  EXPECT_EQ(untouched.first, 7u);
  EXPECT_EQ(untouched.count, 8u);
}

TEST(CityTableReaderTest, WindowAtTheTablesEndEndsAtItsLastRecord) {
  VectorStream stream(cityImage(40));
  CityTableReader reader;
  reader.checkedAttach(stream, 3, 40);
  RecordRun zips;
  // A window of 16 records starting at 38 would run past the table's 40. It is moved back to start
  // at 40 - 16 = 24, which still covers records 38 and 39.
  ASSERT_TRUE(reader.findZipRange(cityKey(39).data(), {38, 2}, zips));
  EXPECT_EQ(reader.window().firstCached(), 24u);
  EXPECT_EQ(reader.window().cachedCount(), 16u);
  EXPECT_EQ(zips.first, 78u);
}

TEST(CityTableReaderTest, SmallTableIsMadeResidentWhole) {
  VectorStream stream(cityImage(5));
  CityTableReader reader;
  reader.checkedAttach(stream, 3, 5);
  RecordRun zips;
  // The run asks for record 1 only, but a table of fewer than 16 records is read from record 0 to
  // its end.
  ASSERT_TRUE(reader.findZipRange(cityKey(1).data(), {1, 1}, zips));
  EXPECT_EQ(reader.window().firstCached(), 0u);
  EXPECT_EQ(reader.window().cachedCount(), 5u);
  // Every record is now resident: no further read.
  ASSERT_TRUE(reader.findZipRange(cityKey(4).data(), {4, 1}, zips));
  EXPECT_EQ(stream.reads, 1);
}

TEST(CityTableReaderTest, OneResidentRecord) {
  VectorStream stream(cityImage(1));
  CityTableReader reader;
  reader.checkedAttach(stream, 3, 1);
  RecordRun zips;
  // With a single record the search has one comparison to make: an equal key is found, and a
  // greater one must end the search without leaving the window.
  EXPECT_TRUE(reader.findZipRange(cityKey(0).data(), {0, 1}, zips));
  EXPECT_FALSE(reader.findZipRange(cityKey(1).data(), {0, 1}, zips));
  EXPECT_EQ(reader.window().cachedCount(), 1u);
}

TEST(CityTableReaderTest, EmptyRunFindsNothingAndReadsNothing) {
  VectorStream stream(cityImage(40));
  CityTableReader reader;
  reader.checkedAttach(stream, 3, 40);
  RecordRun zips;
  // Key 3 is in the table, yet the search is confined to the given run. An empty run answers at
  // once, before the window is filled.
  EXPECT_FALSE(reader.findZipRange(cityKey(3).data(), {0, 0}, zips));
  EXPECT_EQ(stream.reads, 0);
}

TEST(CityTableReaderTest, DamagedRunsAndRecordNumbersAreFormatErrors) {
  VectorStream stream(cityImage(40));
  CityTableReader reader;
  reader.checkedAttach(stream, 3, 40);
  RecordRun zips;
  // The table has 40 records: 35 + 6 ends at 41, 40 + 1 starts past the last record, the third has
  // the largest 16-bit values, and 0 + 41 is one too long.
  const RecordRun runs[] = {{35, 6}, {40, 1}, {0xFFFF, 0xFFFF}, {0, 41}};
  for (const RecordRun& run : runs) {
    EXPECT_THROW(reader.findZipRange(cityKey(0).data(), run, zips), FormatError)
        << run.first << "+" << run.count;
  }
  EXPECT_THROW(reader.checkedRecordAt(40), FormatError);
  EXPECT_THROW(reader.checkedRecordAt(0xFFFF), FormatError);
  // The reader still answers after the refusals: record 38 has state 38 % 3 = 2, and record 39 has
  // 39 + 1 ZIP codes.
  EXPECT_EQ(reader.stateIndexAt(38), 2u);
  EXPECT_EQ(reader.zipRangeAt(39).count, 40u);
}

TEST(CityTableReaderTest, TableCutShortIsFormatError) {
  std::vector<std::uint8_t> bytes = cityImage(40);
  // Keeps records 0 to 29 whole, while the reader is still told that there are 40.
  bytes.resize(3 + 27 * 30);
  VectorStream stream(bytes);
  CityTableReader reader;
  reader.checkedAttach(stream, 3, 40);
  RecordRun zips;
  // The window for this run covers records 0 to 15, all before the cut.
  EXPECT_TRUE(reader.findZipRange(cityKey(2).data(), {0, 5}, zips));
  EXPECT_THROW(reader.findZipRange(cityKey(35).data(), {35, 1}, zips), FormatError);
  // The failed read also gave up the window that the earlier find had filled, so no stale records
  // can be taken for the new run.
  EXPECT_EQ(reader.window().cachedCount(), 0u);
}

TEST(CityTableReaderTest, AttachRefusesCountsBeyondTheFormat) {
  VectorStream stream(cityImage(1));
  CityTableReader reader;
  // One more than a 16-bit count can hold.
  EXPECT_THROW(reader.checkedAttach(stream, 3, 65536), FormatError);
  // 100 records of 27 bytes need 2700 bytes, but only 256 remain below 2^32 from this offset.
  EXPECT_THROW(reader.checkedAttach(stream, 0xFFFFFF00u, 100), FormatError);
}

TEST(SearchWindowTest, UnsortedRecordsEndTheSearchInsideTheWindow) {
  TableImage image;
  // The order is broken on purpose. A search that halves its range must still stop after a few
  // steps and stay within the seven records.
  for (std::uint8_t lead : {9, 3, 7, 1, 8, 2, 6}) {
    image.raw(key22({lead}).data(), 22);
    image.fill(5, 0);
  }
  VectorStream stream(image.bytes());
  CityTableReader reader;
  reader.checkedAttach(stream, 0, 7);
  RecordRun zips;
  // No record starts with 5, so a miss is the right answer in whatever order the records stand.
  EXPECT_FALSE(reader.findZipRange(key22({5}).data(), {0, 7}, zips));
  EXPECT_TRUE(reader.findZipRange(key22({1}).data(), {0, 7}, zips));  // the middle record
}

// 50 ZIP records after a 1-byte lead-in: zip 1000 + 7i, stateIndex i % 4,
// cityIndex 100 + i.
std::vector<std::uint8_t> zipImage() {
  TableImage image;
  image.u8(0);
  // A record is 4 + 1 + 2 = 7 bytes, so record i starts at byte 1 + 7i.
  for (std::uint32_t i = 0; i < 50; ++i) {
    image.u32(1000 + 7 * i);
    image.u8(static_cast<std::uint8_t>(i % 4));
    image.u16(static_cast<std::uint16_t>(100 + i));
  }
  return image.bytes();
}

TEST(ZipTableReaderTest, FindsStateAndCityIndexes) {
  VectorStream stream(zipImage());
  ZipTableReader reader;
  reader.checkedAttach(stream, 1, 50);
  for (std::uint32_t i = 0; i < 50; ++i) {
    std::uint32_t state = 99, city = 99;
    // Both finds locate the same record by its ZIP number and differ only in the field they hand
    // back.
    ASSERT_TRUE(reader.findStateIndex(1000 + 7 * i, {0, 50}, state)) << i;
    ASSERT_TRUE(reader.findCityIndex(1000 + 7 * i, {0, 50}, city)) << i;
    EXPECT_EQ(state, i % 4);
    EXPECT_EQ(city, 100 + i);
  }
  std::uint32_t untouched = 77;
  // Three kinds of miss: 1001 falls between the records 1000 and 1007, 999 lies before the first,
  // and 2000 lies after the last, which is 1343.
  EXPECT_FALSE(reader.findCityIndex(1001, {0, 50}, untouched));
  EXPECT_FALSE(reader.findCityIndex(999, {0, 50}, untouched));
  EXPECT_FALSE(reader.findCityIndex(2000, {0, 50}, untouched));
  EXPECT_EQ(untouched, 77u);
  EXPECT_EQ(reader.cityIndexAt(49), 149u);
  EXPECT_EQ(reader.stateIndexAt(6), 2u);
}

TEST(ZipTableReaderTest, UsesOnlyTheLow16BitsOfRunsAndRecordNumbers) {
  VectorStream stream(zipImage());
  ZipTableReader reader;
  reader.checkedAttach(stream, 1, 50);
  std::uint32_t city = 0;
  // Cut to 16 bits, the run is first 18 and count 4, so records 18 to 21 are searched and record
  // 20 gives city 120.
  ASSERT_TRUE(reader.findCityIndex(1000 + 7 * 20, {0x10000u + 18, 0x30000u + 4}, city));
  EXPECT_EQ(city, 120u);
  EXPECT_EQ(reader.cityIndexAt(0x10000u + 3), 103u);
  // 50 is unchanged by the cut to 16 bits and is one past the last record. In the same way the run
  // below ends at 51.
  EXPECT_THROW(reader.checkedRecordAt(50), FormatError);
  EXPECT_THROW(reader.findCityIndex(1000, {48, 3}, city), FormatError);
}

// State records for AK, CA, NY, TX after a 2-byte lead-in; record r:
// zipFirst 10r, zipCount r, cityFirst 100 + r, cityCount r + 1.
std::vector<std::uint8_t> stateImage() {
  TableImage image;
  image.fill(2, 0);
  std::uint16_t r = 0;
  // Each state record is a 2-byte code and four 16-bit numbers, 10 bytes in all. The codes must
  // stay in ascending order, or the load refuses the table.
  for (const char* code : {"AK", "CA", "NY", "TX"}) {
    image.raw(code, 2);
    image.u16(static_cast<std::uint16_t>(10 * r));
    image.u16(r);
    image.u16(static_cast<std::uint16_t>(100 + r));
    image.u16(static_cast<std::uint16_t>(r + 1));
    ++r;
  }
  return image.bytes();
}

TEST(StateTableReaderTest, LoadsWholeAndFindsWithoutReading) {
  VectorStream stream(stateImage());
  StateTableReader reader;
  // Unlike the city and ZIP readers, which wait for a find, this one reads its whole table at
  // once.
  reader.load(stream, 2, 4);
  EXPECT_EQ(stream.reads, 1);
  EXPECT_EQ(reader.recordCount(), 4u);
  RecordRun zips, keys;
  // NY is record 2, which gives ZIP run {20, 2}; CA is record 1, which gives key run {101, 2}.
  ASSERT_TRUE(reader.findZipRange("NY", zips));
  ASSERT_TRUE(reader.findKeyRange("CA", keys));
  EXPECT_EQ(zips.first, 20u);
  EXPECT_EQ(zips.count, 2u);
  EXPECT_EQ(keys.first, 101u);
  EXPECT_EQ(keys.count, 2u);
  for (const char* code : {"AK", "TX"}) EXPECT_TRUE(reader.findZipRange(code, zips)) << code;
  // Codes are matched exactly, so small letters miss. ZZ sorts after the last code, AA before the
  // first, and CB between CA and NY.
  for (const char* code : {"ny", "ZZ", "AA", "CB"}) {
    EXPECT_FALSE(reader.findKeyRange(code, keys)) << code;
  }
  EXPECT_EQ(stream.reads, 1);
  // Field access by state index uses its low 8 bits.
  EXPECT_EQ(reader.zipRangeAt(0x103).first, 30u);
  EXPECT_EQ(reader.keyRangeAt(0).count, 1u);
  EXPECT_THROW(reader.checkedRecordAt(4), FormatError);
  // 0xFF keeps its value in 8 bits and lies beyond the 4 records, whereas 0x103 above is cut to 3.
  EXPECT_THROW(reader.zipRangeAt(0xFF), FormatError);
}

TEST(StateTableReaderTest, EmptyTableIsResidentAndFindsNothing) {
  VectorStream stream(stateImage());
  StateTableReader reader;
  reader.load(stream, 2, 0);
  RecordRun zips;
  // The bytes at offset 2 do spell AK, but with a count of 0 they are not part of the table.
  EXPECT_FALSE(reader.findZipRange("AK", zips));
  EXPECT_THROW(reader.checkedRecordAt(0), FormatError);
}

TEST(StateTableReaderTest, DamagedTablesAreFormatErrors) {
  VectorStream stream(stateImage());
  StateTableReader reader;
  // Five records would need 50 bytes after the lead-in, and the image has 40.
  EXPECT_THROW(reader.load(stream, 2, 5), FormatError);    // cut short
  EXPECT_THROW(reader.load(stream, 2, 257), FormatError);  // beyond 8-bit indexes
  EXPECT_THROW(reader.load(stream, 500, 1), FormatError);  // past the end
  RecordRun zips;
  // AK is the first record of the image, so a miss shows that none of the failed loads left
  // records behind.
  EXPECT_FALSE(reader.findZipRange("AK", zips));
}

// Codes the creator never stores: the table is refused whole at Load.
TEST(StateTableReaderTest, CodesThatAreNotTwoCapitalLettersInOrderAreFormatErrors) {
  // Each case overwrites the code of one record among AK, CA, NY, TX. BB in record 2 is well
  // formed but follows CA, and AK in record 1 repeats record 0, so equal neighbours are refused
  // too.
  const struct {
    const char* what;
    std::uint32_t record;
    const char* code;
  } cases[] = {
      {"control byte", 1, "C\x01"},   {"small letters", 1, "ca"}, {"digits", 0, "12"},
      {"a byte of 0xFF", 3, "T\xFF"}, {"out of order", 2, "BB"},  {"twice", 1, "AK"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = stateImage();
    // Skips the 2-byte lead-in and 10 bytes for each earlier record: record 2 has its code at byte
    // 22. Only the code changes, so the table keeps its length and the refusal comes from the code
    // alone.
    std::memcpy(bytes.data() + 2 + 10 * c.record, c.code, 2);
    VectorStream stream(bytes);
    StateTableReader reader;
    EXPECT_THROW(reader.load(stream, 2, 4), FormatError) << c.what;
  }
}

}  // namespace
}  // namespace qvx::internal
