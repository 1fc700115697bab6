// The checks of a companion file image: everything a reader later trusts
// (counts, offsets, lengths, orders, bit fields, texts) is checked here once,
// so that the accessors of GeoFile need no checks of their own.
#include <cstring>
#include <string>
#include <tuple>

#include "host/geo/geo_coding.h"
#include "host/geo/geo_file.h"
#include "host/geo/geo_tables.h"
#include "host/geo/geo_text.h"

namespace qvxhost::geo {
namespace {

using namespace layout;

// A check that fails throws Damage with what is wrong; checkGeoImage turns it
// into its return value. It never leaves this file.
struct Damage {
  std::string what;
};

// Throwing lets a nested helper such as text end the whole check from any depth, without passing a
// result back through each loop.
[[noreturn]] void damaged(std::string what) { throw Damage{std::move(what)}; }

// Walks the image one region at a time, and the order of the calls matters. checkHeader comes
// first, because it fills the offsets and counts that record and count read and proves that each
// region lies inside the image. checkCellsAndPoints and checkZipOrder must pass before
// checkOtherNamesAndUnplaced, whose hasPoint searches the ZIP order and needs it sorted and its
// point numbers in range.
class ImageChecker {
 public:
  ImageChecker(std::string_view image, GeoRegions& regions)
      : data_(reinterpret_cast<const std::uint8_t*>(image.data())),
        size_(image.size()),
        regions_(regions) {}

  void checkHeader(bool& newer);
  void checkCellsAndPoints() const;
  void checkZipOrder() const;
  void checkCounties() const;
  void checkOtherNamesAndUnplaced() const;
  void checkSources() const;

 private:
  const std::uint8_t* record(Region region, std::uint32_t i) const {
    return data_ + regions_.offsets[region] + static_cast<std::size_t>(i) * kRecordSize[region];
  }
  std::uint32_t count(Region region) const { return regions_.counts[region]; }
  // Where is a callable that builds the message prefix, so the string is made just when a check
  // fails and not for each record.
  template <typename Where>
  std::string_view text(std::uint32_t ref, const Where& where) const;
  template <typename Where>
  void checkState(const std::uint8_t* state, const Where& where) const;
  std::uint32_t zipOfRow(std::uint32_t row) const;
  bool hasPoint(std::uint32_t zip) const;

  const std::uint8_t* data_;
  std::size_t size_;
  // The caller's table, written while the header is checked; after a failure it may be partly
  // filled.
  GeoRegions& regions_;
};

void ImageChecker::checkHeader(bool& newer) {
  // Comes before the fixed-offset reads below, all of which lie within these 92 bytes.
  if (size_ < kHeaderSize) {
    damaged("truncated: " + std::to_string(size_) + " bytes, shorter than the 92-byte header");
  }
  if (std::memcmp(data_, kMagic, sizeof kMagic) != 0) damaged("not a geography file (bad magic)");
  const std::uint32_t version = getFixed32(data_ + 4);
  // Judged before the other fields, as their meaning depends on the version. Setting newer lets
  // openBytes answer newerVersion instead of formatError.
  if (version > kVersion) {
    newer = true;
    damaged("written by a newer version (" + std::to_string(version) + "; this reader knows " +
            std::to_string(kVersion) + ")");
  }
  if (version != kVersion) damaged("unknown version " + std::to_string(version));
  regions_.index = {getFixed64(data_ + 8), getFixed64(data_ + 16)};
  const std::uint32_t fileLength = getFixed32(data_ + 24);
  if (fileLength != size_) {
    damaged(size_ < fileLength ? "truncated: " + std::to_string(size_) + " of " +
                                     std::to_string(fileLength) + " bytes"
                               : std::to_string(size_ - fileLength) + " bytes after its end");
  }
  // Regions must follow one another without gap or overlap, the first right after the header: with
  // 10 cells of 8 bytes, the points must start at 92 + 80 = 172.
  std::uint64_t expected = kHeaderSize;
  for (int region = 0; region < kRegionCount; ++region) {
    const std::uint32_t offset = getFixed32(data_ + kRegionTableAt + 8 * region);
    const std::uint32_t count = getFixed32(data_ + kRegionTableAt + 8 * region + 4);
    // Computed in 64 bits: a large count times the record size could wrap in 32 bits and slip
    // under the size test below.
    const std::uint64_t end = offset + std::uint64_t{count} * kRecordSize[region];
    const std::string name = kRegionName[region];
    if (end > size_)
      damaged(name + " (offset " + std::to_string(offset) + ", " + std::to_string(count) +
              " records) run past the end of the file");
    if (offset != expected)
      damaged(name + " at offset " + std::to_string(offset) + " instead of " +
              std::to_string(expected));
    regions_.offsets[region] = offset;
    regions_.counts[region] = count;
    expected = end;
  }
  // With this, each byte of the file belongs to the header or to exactly one region.
  if (expected != size_) damaged("the regions end before the file does");
  // At most 100000 points, so a point number fits the 17 bits it has in a ZIP order record (up to
  // 131071).
  if (count(kPoints) > kMaxZip + 1) damaged("more points than ZIP codes");
  if (count(kZipOrder) != count(kPoints)) damaged("ZIP order and points differ in count");
  if (count(kCells) > count(kPoints)) damaged("more cells than points");
  // Numbers then stop at 0x7FFE, which keeps 0x7FFF free to mean no county.
  if (count(kCounties) > kMaxCounties) damaged("more counties than county numbers");
  if (count(kStrings) >= kMaxStringBytes) damaged("strings above 16 MiB");
}

void ImageChecker::checkCellsAndPoints() const {
  // Both regions may be empty together. cellOfPoint counts on at least one cell whenever there is
  // a point.
  if ((count(kCells) == 0) != (count(kPoints) == 0)) damaged("points without cells");
  for (std::uint32_t cell = 0; cell < count(kCells); ++cell) {
    const std::uint32_t key = getFixed32(record(kCells, cell));
    const std::uint32_t first = getFixed32(record(kCells, cell) + 4);
    auto where = [&] { return std::string("cell ") + std::to_string(cell); };
    if (key >= kCellKeyLimit) damaged(where() + ": key out of the grid");
    // The first cell must start at point 0; after it, keys and first points must both rise
    // strictly. The binary searches of lowerBoundCell and cellOfPoint depend on this.
    if (cell == 0 ? first != 0
                  : (key <= getFixed32(record(kCells, cell - 1)) ||
                     first <= getFixed32(record(kCells, cell - 1) + 4))) {
      damaged(where() + ": cells not in order");
    }
    // The end comes from the next cell, which this loop has not checked yet, so it is tested
    // before any point of the run is read. As each run ends where the next starts, together they
    // cover the points once.
    const std::uint32_t end =
        cell + 1 < count(kCells) ? getFixed32(record(kCells, cell + 1) + 4) : count(kPoints);
    if (end > count(kPoints) || end <= first)
      damaged(where() + ": its run of points is out of range");
    // Latitude 90 and longitude 180 lie on the last band's and column's edge.
    const std::uint32_t latLimit = key / kColumns == kBands - 1 ? 1 : kMicro;
    // Column 360 has its west edge at 180 degrees, so only offset 0 is allowed there; other
    // columns allow 0 to 999999.
    const std::uint32_t lonLimit = key % kColumns == kColumns - 1 ? 1 : kMicro;
    for (std::uint32_t point = first; point < end; ++point) {
      const std::uint64_t packed = getFixed64(record(kPoints, point));
      // The bit widths alone are too loose: 17 bits reach 131071 and 20 bits reach 1048575, above
      // the largest ZIP code and offset.
      if ((packed >> kPointUsedBits) != 0 || pointZip(packed) > kMaxZip ||
          pointLatitudeOffset(packed) >= latLimit || pointLongitudeOffset(packed) >= lonLimit) {
        damaged("point " + std::to_string(point) + ": a field out of range");
      }
      // Compares whole packed values, so a repeated record is refused as well as a misplaced one.
      if (point > first && packed <= getFixed64(record(kPoints, point - 1))) {
        damaged("point " + std::to_string(point) + ": points of " + where() + " not in order");
      }
    }
  }
}

// Does no check itself: the point number in row must already be known to be in range.
std::uint32_t ImageChecker::zipOfRow(std::uint32_t row) const {
  return pointZip(
      getFixed64(record(kPoints, getFixed32(record(kZipOrder, row)) & kPointNumberMask)));
}

void ImageChecker::checkZipOrder() const {
  for (std::uint32_t row = 0; row < count(kZipOrder); ++row) {
    const std::uint32_t value = getFixed32(record(kZipOrder, row));
    auto where = [&] { return std::string("ZIP order ") + std::to_string(row); };
    // Must come before zipOfRow below, which reads the point this number names; row - 1 passed the
    // same test one round earlier.
    if ((value & kPointNumberMask) >= count(kPoints)) damaged(where() + ": no such point");
    const std::uint32_t county = value >> kPointNumberBits;
    if (county != kNoCounty && county >= count(kCounties)) damaged(where() + ": no such county");
    // Strictly ascending ZIP codes: each point is named once, so the ZIP
    // order is a permutation of the points.
    if (row > 0 && zipOfRow(row) <= zipOfRow(row - 1)) damaged(where() + ": not in order");
  }
}

// A binary search by ZIP code, valid once checkZipOrder has passed.
bool ImageChecker::hasPoint(std::uint32_t zip) const {
  std::uint32_t low = 0, high = count(kZipOrder);
  while (low < high) {
    const std::uint32_t mid = low + (high - low) / 2;
    const std::uint32_t found = zipOfRow(mid);
    if (found == zip) return true;
    if (found < zip)
      low = mid + 1;
    else
      high = mid;
  }
  return false;
}

template <typename Where>
std::string_view ImageChecker::text(std::uint32_t ref, const Where& where) const {
  const std::uint32_t offset = ref & 0xFFFFFF;
  const std::uint32_t length = ref >> 24;
  // A text may end exactly at the end of the strings: offset 10 with length 5 needs a count of at
  // least 15.
  if (std::uint64_t{offset} + length > count(kStrings))
    damaged(where() + ": text past the strings");
  const std::string_view result(
      reinterpret_cast<const char*>(data_) + regions_.offsets[kStrings] + offset, length);
  if (hasControlBytes(result)) damaged(where() + ": a text holds a control byte");
  return result;
}

template <typename Where>
void ImageChecker::checkState(const std::uint8_t* state, const Where& where) const {
  for (int i = 0; i < 2; ++i) {
    if (state[i] < 'A' || state[i] > 'Z') damaged(where() + ": state not two upper-case letters");
  }
}

void ImageChecker::checkCounties() const {
  using Key = std::tuple<std::string_view, std::uint32_t, std::string_view>;
  // Its views point into the image, not into a local copy, so they stay valid from one round to
  // the next.
  Key previous;
  for (std::uint32_t i = 0; i < count(kCounties); ++i) {
    const std::uint8_t* county = record(kCounties, i);
    auto where = [&] { return std::string("county ") + std::to_string(i); };
    checkState(county, where);
    const std::uint32_t fips = getFixed32(county + 2);
    // kNoFips is itself far above 99999, so it has to be let through first.
    if (fips != kNoFips && fips > kMaxZip) damaged(where() + ": FIPS code above 99999");
    const std::string_view name = text(getFixed32(county + 6), where);
    if (name.empty() && fips == kNoFips) damaged(where() + ": neither name nor FIPS code");
    Key key{std::string_view(reinterpret_cast<const char*>(county), 2), fips, name};
    // Ordered by state, then FIPS code, then name. kNoFips is the largest u32, so counties without
    // a code come last within their state. Equal keys are refused, so no county is listed twice.
    if (i > 0 && !(previous < key)) damaged(where() + ": counties not in order");
    previous = key;
  }
}

void ImageChecker::checkOtherNamesAndUnplaced() const {
  for (std::uint32_t i = 0; i < count(kOtherNames); ++i) {
    const std::uint8_t* entry = record(kOtherNames, i);
    auto where = [&] { return std::string("other name ") + std::to_string(i); };
    const std::uint32_t zip = getFixed32(entry);
    checkState(entry + 4, where);
    const std::string_view name = text(getFixed32(entry + 6), where);
    if (name.empty()) damaged(where() + ": empty");
    if (i > 0) {
      const std::uint8_t* before = record(kOtherNames, i - 1);
      const std::string_view beforeName = text(getFixed32(before + 6), where);
      // The state is not part of this order, so the same ZIP code and name under a second state is
      // refused too.
      if (std::tie(zip, name) <= std::make_tuple(getFixed32(before), beforeName)) {
        damaged(where() + ": other names not in order");
      }
    }
    // This also bounds the ZIP code: no point has one above 99999, so a larger value is not found.
    if (!hasPoint(zip)) damaged(where() + ": its ZIP code has no position");
  }
  for (std::uint32_t i = 0; i < count(kUnplaced); ++i) {
    const std::uint32_t zip = getFixed32(record(kUnplaced, i));
    auto where = [&] { return std::string("unplaced ZIP code ") + std::to_string(i); };
    if (zip > kMaxZip) damaged(where() + ": above 99999");
    // Strictly ascending, as the binary search in isUnplaced needs.
    if (i > 0 && zip <= getFixed32(record(kUnplaced, i - 1))) damaged(where() + ": not in order");
    // Keeps the two sets apart, so zipRow and isUnplaced cannot both find the same ZIP code.
    if (hasPoint(zip)) damaged(where() + ": also has a position");
  }
}

void ImageChecker::checkSources() const {
  for (std::uint32_t i = 0; i < count(kSources); ++i) {
    const std::uint8_t* source = record(kSources, i);
    auto where = [&] { return std::string("source ") + std::to_string(i); };
    if (text(getFixed32(source), where).empty()) damaged(where() + ": no name");
    if (!isCalendarDay(getFixed16(source + 4), source[6], source[7])) {
      damaged(where() + ": date is not a calendar day");
    }
    // Called for the checks inside text alone; unlike the name, these two texts may be empty.
    text(getFixed32(source + 12), where);
    text(getFixed32(source + 16), where);
  }
}

}  // namespace

// Catches Damage alone: a std::bad_alloc, say from building a message, passes through to
// openBytes, which reports outOfMemory.
std::string checkGeoImage(std::string_view image, GeoRegions& regions, bool& newer) {
  // Cleared first, so a value left from an earlier call cannot turn plain damage into a newer
  // version.
  newer = false;
  try {
    ImageChecker checker(image, regions);
    checker.checkHeader(newer);
    checker.checkCellsAndPoints();
    checker.checkZipOrder();
    checker.checkCounties();
    checker.checkOtherNamesAndUnplaced();
    checker.checkSources();
  } catch (const Damage& damage) {
    return damage.what;
  }
  return {};
}

}  // namespace qvxhost::geo
