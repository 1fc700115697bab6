// Damaged and truncated companion files: each is refused on open with a
// clear error naming the file, never a crash and never a file that answers.
#include <gtest/gtest.h>

#include <functional>

#include "geo_fixture.h"
#include "host/geo/geo_layout.h"
#include "support/temp_dir.h"

namespace qvxhost::geo::testing {
namespace {

using namespace layout;

// Overwrites four bytes in place, lowest first whatever the host's byte order: 100000 (0x186A0)
// becomes A0 86 01 00. The string must already reach at + 3, since indexing does not grow it.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
// The low half goes first, so all eight bytes end up in the same lowest-first order as put32.
void put64(std::string& bytes, std::size_t at, std::uint64_t value) {
  put32(bytes, at, static_cast<std::uint32_t>(value));
  put32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}
std::uint32_t get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast to an unsigned byte matters where char is signed: a byte of 0x80 would otherwise
  // widen to a negative number and set all the higher bits of value.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}
// A region's table entry is eight bytes, its offset and then its record count. The offset is read
// from the bytes as they are now, so a case that also damages the table has to look up its offsets
// first.
std::uint32_t offsetOf(const std::string& bytes, Region region) {
  return get32(bytes, kRegionTableAt + 8 * region);
}
// Gives the place of the count in the file, not the count, so that a case can pass it to put32 or
// get32.
std::size_t countAt(Region region) { return kRegionTableAt + 8 * region + 4; }
// Exchanges two whole records and leaves offsets and counts alone, so the order of the region is
// what breaks. Both a and b must be below the region's count, or bytes of a neighbouring region
// get mixed in.
void swapRecords(std::string& bytes, Region region, std::uint32_t a, std::uint32_t b) {
  const std::size_t size = kRecordSize[region];
  const std::size_t base = offsetOf(bytes, region);
  for (std::size_t i = 0; i < size; ++i)
    std::swap(bytes[base + a * size + i], bytes[base + b * size + i]);
}

struct DamageCase {
  const char* what;
  std::function<void(std::string&)> damage;
  GeoOpenStatus status;
  // A part of the expected error, enough to show which check refused the file; the status alone
  // cannot, as nearly all cases share formatError.
  const char* message;
};

TEST(DamagedGeoFile, EachDamageIsRefusedWithItsReason) {
  const std::string good = encodeOrFail(threeRows());
  auto cutInside = [](Region region) {
    // Keeps one byte of the region, so the cut falls inside it rather than on its border. The
    // region is captured by value because the returned lambda outlives the call that made it.
    return [region](std::string& b) { b.resize(offsetOf(b, region) + 1); };
  };
  // Each case breaks one thing in a valid file, and some depend on the exact layout of
  // threeRows(). One county too many moves the expected start of the next region by a ten-byte
  // record, from 152 to 162. The file has points 0 and 1 and counties 0 and 1, so a ZIP order
  // entry of 2 names a missing point, while 1 | (2u << 17) names a real point with a missing
  // county. A change to the fixture rows or a record size means working out these numbers again.
  const DamageCase cases[] = {
      {"cut in the header", [](std::string& b) { b.resize(50); }, GeoOpenStatus::formatError,
       "shorter than the 92-byte header"},
      {"cut in the cells", cutInside(kCells), GeoOpenStatus::formatError, "truncated"},
      {"cut in the points", cutInside(kPoints), GeoOpenStatus::formatError, "truncated"},
      {"cut in the ZIP order", cutInside(kZipOrder), GeoOpenStatus::formatError, "truncated"},
      {"cut in the counties", cutInside(kCounties), GeoOpenStatus::formatError, "truncated"},
      {"cut in other names", cutInside(kOtherNames), GeoOpenStatus::formatError, "truncated"},
      {"cut in unplaced", cutInside(kUnplaced), GeoOpenStatus::formatError, "truncated"},
      {"cut in the sources", cutInside(kSources), GeoOpenStatus::formatError, "truncated"},
      {"cut in the strings", cutInside(kStrings), GeoOpenStatus::formatError, "truncated"},
      {"bytes after the end", [](std::string& b) { b += "x"; }, GeoOpenStatus::formatError,
       "after its end"},
      {"bad magic", [](std::string& b) { b[0] = 'X'; }, GeoOpenStatus::formatError, "bad magic"},
      {"newer version", [](std::string& b) { put32(b, 4, 2); }, GeoOpenStatus::newerVersion,
       "newer version (2"},
      {"version 0", [](std::string& b) { put32(b, 4, 0); }, GeoOpenStatus::formatError,
       "unknown version"},
      {"points count huge", [](std::string& b) { put32(b, countAt(kPoints), 0xFFFFFFFF); },
       GeoOpenStatus::formatError, "points (offset 108, 4294967295 records) run past the end"},
      {"county count one more",
       [](std::string& b) { put32(b, countAt(kCounties), get32(b, countAt(kCounties)) + 1); },
       GeoOpenStatus::formatError, "other names at offset 152 instead of 162"},
      {"cell run past the points", [](std::string& b) { put32(b, offsetOf(b, kCells) + 12, 5); },
       GeoOpenStatus::formatError, "its run of points is out of range"},
      {"strings offset past the end",
       [](std::string& b) { put32(b, kRegionTableAt + 8 * kStrings, 100000); },
       GeoOpenStatus::formatError, "strings (offset 100000"},
      {"cells unsorted", [](std::string& b) { swapRecords(b, kCells, 0, 1); },
       GeoOpenStatus::formatError, "cells not in order"},
      {"cell off the grid", [](std::string& b) { put32(b, offsetOf(b, kCells), kCellKeyLimit); },
       GeoOpenStatus::formatError, "key out of the grid"},
      {"point offset of a whole degree",
       [](std::string& b) { put64(b, offsetOf(b, kPoints), packPoint(90210, 90100, 1000000)); },
       GeoOpenStatus::formatError, "point 0: a field out of range"},
      {"point top bits",
       [](std::string& b) { b[offsetOf(b, kPoints) + 7] = static_cast<char>(0x80); },
       GeoOpenStatus::formatError, "point 0: a field out of range"},
      {"ZIP order unsorted", [](std::string& b) { swapRecords(b, kZipOrder, 0, 1); },
       GeoOpenStatus::formatError, "ZIP order 1: not in order"},
      {"ZIP order names no point", [](std::string& b) { put32(b, offsetOf(b, kZipOrder), 2); },
       GeoOpenStatus::formatError, "no such point"},
      {"ZIP order names no county",
       [](std::string& b) { put32(b, offsetOf(b, kZipOrder), 1 | (2u << 17)); },
       GeoOpenStatus::formatError, "no such county"},
      {"counties unsorted", [](std::string& b) { swapRecords(b, kCounties, 0, 1); },
       GeoOpenStatus::formatError, "counties not in order"},
      {"county state lower case", [](std::string& b) { b[offsetOf(b, kCounties)] = 'c'; },
       GeoOpenStatus::formatError, "state not two upper-case letters"},
      {"county text past the strings",
       [](std::string& b) { put32(b, offsetOf(b, kCounties) + 6, 40 | (7u << 24)); },
       GeoOpenStatus::formatError, "county 0: text past the strings"},
      {"other names unsorted", [](std::string& b) { swapRecords(b, kOtherNames, 0, 1); },
       GeoOpenStatus::formatError, "other names not in order"},
      {"other name of an unknown zip",
       [](std::string& b) { put32(b, offsetOf(b, kOtherNames) + 10, 502); },
       GeoOpenStatus::formatError, "has no position"},
      {"unplaced zip also placed", [](std::string& b) { put32(b, offsetOf(b, kUnplaced), 90210); },
       GeoOpenStatus::formatError, "also has a position"},
      {"source date", [](std::string& b) { b[offsetOf(b, kSources) + 7] = 32; },
       GeoOpenStatus::formatError, "not a calendar day"},
      {"control byte in a text", [](std::string& b) { b[offsetOf(b, kStrings)] = '\n'; },
       GeoOpenStatus::formatError, "control byte"},
  };
  for (const DamageCase& c : cases) {
    // A fresh copy for each case keeps one damage from hiding behind an earlier one.
    std::string bytes = good;
    c.damage(bytes);
    // The bytes come from memory; the name passed here serves to check that the error starts with
    // it.
    const OpenResult opened = GeoFile::openBytes(bytes, kFixtureIndex, "damaged.qvxgeo");
    EXPECT_EQ(opened.status, c.status) << c.what << ": " << opened.error;
    EXPECT_FALSE(opened.file) << c.what;
    // rfind with position 0 can match just at the start, so a result of 0 means the error begins
    // with the name and a colon.
    EXPECT_EQ(opened.error.rfind("damaged.qvxgeo: ", 0), 0u) << c.what << ": " << opened.error;
    EXPECT_NE(opened.error.find(c.message), std::string::npos) << c.what << ": " << opened.error;
  }
}

TEST(DamagedGeoFile, EveryPrefixIsRefused) {
  const std::string good = encodeOrFail(threeRows());
  // Runs from the empty file to one byte short of the whole; the full length is left out because
  // that file is valid. This also covers cuts that fall exactly between two regions, which the
  // cases above do not try.
  for (std::size_t length = 0; length < good.size(); ++length) {
    const OpenResult opened =
        GeoFile::openBytes(good.substr(0, length), kFixtureIndex, "cut.qvxgeo");
    EXPECT_EQ(opened.status, GeoOpenStatus::formatError) << length;
  }
}

TEST(DamagedGeoFile, AnotherIndexIsRefusedByName) {
  qvx::internal::testing::TempDir dir("geo");
  const std::string path = dir.file("other.qvxgeo");
  // An ASSERT, because without a written file the opens below would fail for a different reason
  // than the one under test.
  ASSERT_TRUE(writeGeoFile(path, threeRows(), oneSource(), kFixtureIndex).ok);
  // Each identity differs from the right one in a single field, the length by one or the hash by
  // one bit, so a comparison that ignored either field would fail here.
  for (const IndexIdentity other :
       {IndexIdentity{kFixtureIndex.length + 1, kFixtureIndex.headerHash},
        IndexIdentity{kFixtureIndex.length, kFixtureIndex.headerHash ^ 1}}) {
    const OpenResult opened = GeoFile::open(path, other);
    EXPECT_EQ(opened.status, GeoOpenStatus::wrongIndex);
    EXPECT_EQ(opened.error.rfind(path + ": geography file of another index", 0), 0u)
        << opened.error;
  }
  // A path that cannot be read as a file reports fileError, kept apart from formatError, which is
  // for bytes that were read and refused. A directory counts as such a path too.
  const OpenResult missing = GeoFile::open(dir.file("missing.qvxgeo"), kFixtureIndex);
  EXPECT_EQ(missing.status, GeoOpenStatus::fileError);
  EXPECT_NE(missing.error.find("missing.qvxgeo"), std::string::npos);
  const OpenResult folder = GeoFile::open(dir.path().string(), kFixtureIndex);
  EXPECT_EQ(folder.status, GeoOpenStatus::fileError);
}

}  // namespace
}  // namespace qvxhost::geo::testing
