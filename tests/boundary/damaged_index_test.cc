// Damaged and hostile index files: every damage gives a defined code, and
// no query reads outside a stored table, crashes or leaks (the sanitizers
// watch every case).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec/name_codec.h"
#include "index_fixture.h"
#include "small_index.h"
#include "storage/coding.h"
#include "storage/index_header.h"
#include "storage/memory_stream.h"

namespace qvx::testing {
namespace {

using qvx::internal::decodeFixed16;
using qvx::internal::encodeFixed16;
using qvx::internal::encodeFixed32;
using qvx::internal::IndexHeader;
using qvx::internal::MemoryStream;

// The small index's bytes with its header read, for patching.
struct Image {
  std::vector<std::uint8_t> bytes;
  // Read before any damage and not updated by setField, so patches can still find the tables at
  // their true places after a header field in bytes has changed.
  IndexHeader header;

  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
  // Byte offsets of header fields.
  void setField(std::uint32_t offset, std::uint32_t value) {
    // The offset counts from the start of the file. Four bytes are overwritten with no range
    // check, so it must lie at least four bytes before the end.
    encodeFixed32(bytes.data() + offset, value);
  }
  // Applies patch to every record of a table.
  void eachRecord(std::uint32_t offset, std::uint32_t count, std::uint32_t size,
                  const std::function<void(std::uint8_t*)>& patch) {
    // The size is the full record length, used as the stride; offset + count * size must stay
    // within bytes. A patch gets the start of its record and may change any part of it.
    for (std::uint32_t i = 0; i < count; ++i) patch(bytes.data() + offset + i * size);
  }
};

Image imageOf(const std::string& path) {
  Image image;
  image.bytes = readBytes(path);
  MemoryStream stream(image.bytes);
  // EXPECT is used because a function that returns a value cannot use ASSERT; after a mismatch the
  // image is still returned and the test is marked as failed.
  EXPECT_EQ(image.header.readFrom(stream), qvx::internal::HeaderValid);
  return image;
}

Image smallImage() { return imageOf(smallIndexPath()); }

// The index of one record, 90210 in Beverly Hills, CA, built on first use.
const std::string& oneRecordIndexPath() {
  // Declared before path, whose initializer puts the file in this directory; as a static it stays
  // alive for all later callers.
  static TempDir dir("one-record-index");
  static const std::string path = [] {
    const std::string p = dir.file("one.qvx");
    const std::vector<SourceRow> records = {record("90210", "Beverly Hills", "CA")};
    // An empty path reports that the build failed, so a caller has to check for it before reading
    // the file.
    return buildIndex(records, p, kSmallDate) == qvx::CreateOk ? p : std::string();
  }();
  return path;
}

// The coded key of a key text that the index's codec holds but the creator
// never stores.
std::vector<std::uint8_t> codedKey(const Image& image, const char* city, const char* state) {
  MemoryStream stream(image.bytes);
  qvx::internal::NameCodec codec;
  // The model comes from the image itself, so the key is coded just as the keys stored in that
  // index are.
  codec.loadModel(image.header.codec, stream);
  std::vector<std::uint8_t> key(qvx::internal::kCodedKeySize);
  EXPECT_EQ(codec.compressKey(city, state, key.data()), 1) << city << state;
  return key;
}

// A coded key that the index's codec refuses to expand: the coded form of a
// one-character text, shorter than any city and state.
std::vector<std::uint8_t> unexpandableKey(const Image& image) {
  MemoryStream stream(image.bytes);
  qvx::internal::NameCodec codec;
  codec.loadModel(image.header.codec, stream);
  std::vector<std::uint8_t> key(qvx::internal::kCodedKeySize);
  EXPECT_EQ(codec.compressKey("A", "", key.data()), 1);
  char city[qvx::internal::kExpandedCitySize];
  // Checks the very property the callers rely on: compressKey accepts the text, yet expandKey
  // returns 0 for the result.
  EXPECT_EQ(codec.expandKey(key.data(), city, nullptr), 0);
  return key;
}

// Header field offsets.
constexpr std::uint32_t kZipsByStateOffset = 8, kZipsByCityOffset = 16, kCityKeyTableOffset = 24,
                        kZipTableOffset = 32, kCityTableOffset = 40, kCityTableCount = 44,
                        kStateTableOffset = 48, kZipDirectoryOffset = 56, kSymbolTableOffset = 96;

// One damage and what must follow from it. When openCode is not ResultOk there is no converter to
// query, so check is left empty and would not be run.
struct Case {
  const char* what;
  std::function<void(Image&)> damage;
  std::int32_t openCode;
  // Queries on the opened converter and their expected codes.
  std::function<void(qvx::Converter&)> check;
};

// Takes each case along the same path: damage a copy of an image, write it to a file, open it,
// compare the code, and query the converter if it opened.
class DamagedIndexTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so no case works on an index that could not be
  // built.
  void SetUp() override { ASSERT_FALSE(smallIndexPath().empty()); }
  void run(const Case& c) { runOn(smallImage(), c); }
  // The image is taken by value, so the damage of one case does not reach the next, even when the
  // caller passes the same image each time.
  void runOn(Image image, const Case& c) {
    SCOPED_TRACE(c.what);
    c.damage(image);
    const std::string path = dir_.file("damaged.qvx");
    writeBytes(path, image.bytes);
    // A marker that is compared but never followed. It shows that a failed open leaves the
    // caller's pointer as it was, which a null start value could not tell from a pointer reset to
    // null.
    qvx::Converter* converter = reinterpret_cast<qvx::Converter*>(0x5EED);
    const std::int32_t code = OpenQVXConverter(path.c_str(), &converter);
    // ASSERT leaves just this function, so after a wrong code the loop in the test still goes on
    // to the remaining cases.
    ASSERT_EQ(code, c.openCode);
    if (code != qvx::ResultOk) {
      EXPECT_EQ(converter, reinterpret_cast<qvx::Converter*>(0x5EED));
      return;
    }
    // Takes ownership before the queries, so the converter is released even when an ASSERT inside
    // check returns early.
    ConverterPtr owned(converter);
    if (c.check) c.check(*converter);
  }

  TempDir dir_{"damaged-index"};
};

// Runs a cursor query that must fail after a good one filled the cursor:
// the cursor is then empty and safe to walk.
void expectCursorEmptiedBy(const std::function<std::int32_t(qvx::ResultCursor**)>& good,
                           const std::function<std::int32_t(qvx::ResultCursor**)>& bad,
                           std::int32_t badCode) {
  // Both queries must answer through the same cursor of the converter, as ZipCodesOfState and
  // ZipCodesOfCity do; otherwise the failed one would not empty what the good one filled.
  qvx::ResultCursor* cursor = nullptr;
  ASSERT_EQ(good(&cursor), qvx::ResultOk);
  // Without items at this point, the later check for an empty cursor would prove nothing.
  ASSERT_GT(cursor->Count(), 0u);
  // A separate pointer keeps the first cursor at hand for inspection and shows that a failing
  // query hands out none.
  qvx::ResultCursor* untouched = nullptr;
  EXPECT_EQ(bad(&untouched), badCode);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(cursor->Count(), 0u);
  EXPECT_TRUE(items(cursor).empty());
  EXPECT_TRUE(itemsBackward(cursor).empty());
}

TEST_F(DamagedIndexTest, FilesCutShort) {
  const Case cases[] = {
      {"after the header", [](Image& i) { i.bytes.resize(100); }, qvx::ResultFormatError, {}},
      {"inside the model",
       [](Image& i) { i.bytes.resize(i.header.codec.codeTreeOffset + 2); },
       qvx::ResultFormatError,
       {}},
      {"after the directories",
       [](Image& i) {
         // Either directory may come last, so the later one counts. Each has 256 entries of 4
         // bytes, 1024 in all: the cut leaves both whole and drops what follows them.
         i.bytes.resize(std::max(i.header.zipDirectoryOffset, i.header.cityKeyDirectoryOffset) +
                        1024);
       },
       qvx::ResultFormatError,
       {}},
      {"inside the city key list",
       [](Image& i) { i.bytes.resize(i.header.cityKeyTableOffset + 22 + 5); }, qvx::ResultOk,
       [](qvx::Converter& conv) {
         // The cut keeps one whole 22-byte key and five bytes of the second. Opening accepts that,
         // and a ZIP lookup needs no listed key; the list is missed when the cities of NY are
         // asked for.
         const char* text = nullptr;
         EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultOk);
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.CitiesOfState("NY", &cursor), qvx::ResultFormatError);
         EXPECT_EQ(cursor, nullptr);
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(DamagedIndexTest, OffsetsAndCountsBeyondTheFile) {
  // The first four cases must fail on opening. The others damage tables whose offsets are not
  // refused until a query reads them, so they open and then fail query by query. The count 70000
  // is above 65535, the largest 16-bit number.
  const Case cases[] = {
      {"ZIP directory past the end",
       [](Image& i) { i.setField(kZipDirectoryOffset, i.size()); },
       qvx::ResultFormatError,
       {}},
      {"state table past the end",
       [](Image& i) { i.setField(kStateTableOffset, i.size() + 100); },
       qvx::ResultFormatError,
       {}},
      {"city table beyond its 16-bit limit",
       [](Image& i) { i.setField(kCityTableCount, 70000); },
       qvx::ResultFormatError,
       {}},
      {"symbol table past the end",
       [](Image& i) { i.setField(kSymbolTableOffset, i.size() + 4); },
       qvx::ResultFormatError,
       {}},
      {"ZIP table past the end", [](Image& i) { i.setField(kZipTableOffset, i.size() + 1000); },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         // Both lookups go through a ZIP record and fail, leaving text null. ZipCodesOfState takes
         // its numbers from the ZIPs-by-state list and still answers.
         const char* text = nullptr;
         EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultFormatError);
         EXPECT_EQ(conv.StateOfZipCode("10001", &text), qvx::ResultFormatError);
         EXPECT_EQ(text, nullptr);
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.ZipCodesOfState("CA", &cursor), qvx::ResultOk);
       }},
      {"city table past the end", [](Image& i) { i.setField(kCityTableOffset, i.size() - 10); },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         // Ten bytes remain where a city record takes 27, so not even the first one is whole.
         // StateOfZipCode still answers, since the ZIP record links to its state directly.
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.ZipCodesOfCity("New York", "NY", &cursor), qvx::ResultFormatError);
         EXPECT_EQ(conv.StatesOfCity("Springfield", &cursor), qvx::ResultFormatError);
         const char* text = nullptr;
         EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultFormatError);
         EXPECT_EQ(conv.StateOfZipCode("90210", &text), qvx::ResultOk);
       }},
      {"ZIPs-by-state list past the end",
       [](Image& i) { i.setField(kZipsByStateOffset, i.size() - 4); }, qvx::ResultOk,
       [](qvx::Converter& conv) {
         // Four bytes remain for the ZIPs-by-state list, too few for the run of NY. The good query
         // reads the ZIPs-by-city list, which is untouched, and fills the cursor that the bad one
         // must empty.
         expectCursorEmptiedBy(
             [&](qvx::ResultCursor** c) { return conv.ZipCodesOfCity("Avenel", "NJ", c); },
             [&](qvx::ResultCursor** c) { return conv.ZipCodesOfState("NY", c); },
             qvx::ResultFormatError);
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(DamagedIndexTest, LinksOutOfRange) {
  const Case cases[] = {
      {"state index beyond the state table",
       [](Image& i) {
         // Byte 4 of the 7-byte ZIP record is the state index. Valid values run from 0 to the
         // count less one, so the count itself is the first bad one. The city index in bytes 5 and
         // 6 stays good, and so does the city lookup.
         i.eachRecord(i.header.zipTableOffset, i.header.zipTableCount, 7, [&](std::uint8_t* r) {
           r[4] = static_cast<std::uint8_t>(i.header.stateTableCount);
         });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         const char* text = nullptr;
         EXPECT_EQ(conv.StateOfZipCode("90210", &text), qvx::ResultFormatError);
         EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultOk);
       }},
      {"city index 0xFFFF",
       [](Image& i) {
         // The largest value the field can hold, 65535. The state index in byte 4 is untouched, so
         // StateOfZipCode still answers for the same ZIP code.
         i.eachRecord(i.header.zipTableOffset, i.header.zipTableCount, 7,
                      [](std::uint8_t* r) { encodeFixed16(r + 5, 0xFFFF); });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         const char* text = nullptr;
         EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultFormatError);
         EXPECT_EQ(text, nullptr);
         EXPECT_EQ(conv.StateOfZipCode("90210", &text), qvx::ResultOk);
       }},
      {"city index just past the city table",
       [](Image& i) {
         // The nearest bad value: with n cities the last valid index is n - 1, so a check that let
         // the count itself through would show here.
         i.eachRecord(i.header.zipTableOffset, i.header.zipTableCount, 7, [&](std::uint8_t* r) {
           encodeFixed16(r + 5, static_cast<std::uint16_t>(i.header.cityTableCount));
         });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         const char* text = nullptr;
         EXPECT_EQ(conv.CityOfZipCode("10002", &text), qvx::ResultFormatError);
       }},
      {"runs of one state record past their lists",
       [](Image& i) {
         i.eachRecord(i.header.stateTableOffset, i.header.stateTableCount, 10, [](std::uint8_t* r) {
           // The record starts with the two-letter code, so the other states keep their runs and
           // can serve as the good queries below.
           if (std::memcmp(r, "NJ", 2) != 0) return;
           // A run of 65535 ZIP codes is too long for the list wherever it starts.
           encodeFixed16(r + 4, 0xFFFF);  // zipCount
           // Here the start is wrong instead: the city run begins at entry 65520, beyond the end
           // of the city key list.
           encodeFixed16(r + 6, 0xFFF0);  // cityFirst
         });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         // The ZIP run and the city run of NJ are refused separately, each after CA has filled the
         // cursor in question.
         expectCursorEmptiedBy([&](qvx::ResultCursor** c) { return conv.ZipCodesOfState("CA", c); },
                               [&](qvx::ResultCursor** c) { return conv.ZipCodesOfState("NJ", c); },
                               qvx::ResultFormatError);
         expectCursorEmptiedBy([&](qvx::ResultCursor** c) { return conv.CitiesOfState("CA", c); },
                               [&](qvx::ResultCursor** c) { return conv.CitiesOfState("NJ", c); },
                               qvx::ResultFormatError);
         qvx::ResultCursor* cursor = nullptr;
         // Listing the states follows none of their runs, so the damaged NJ record does not
         // disturb it.
         EXPECT_EQ(conv.AllStates(&cursor), qvx::ResultOk);
       }},
      {"city record runs past ZIPs-by-city",
       [](Image& i) {
         i.eachRecord(i.header.cityTableOffset, i.header.cityTableCount, 27,
                      [](std::uint8_t* r) { encodeFixed16(r + 23, 0xFFFE); });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         // The good query takes the run of the state record from the other ZIP list, so the
         // damaged city records do not touch it.
         expectCursorEmptiedBy(
             [&](qvx::ResultCursor** c) { return conv.ZipCodesOfState("NJ", c); },
             [&](qvx::ResultCursor** c) { return conv.ZipCodesOfCity("Bayonne", "NJ", c); },
             qvx::ResultFormatError);
       }},
      {"ZIP directory entries running past the ZIP table",
       [](Image& i) {
         // The second half of an entry is the length of its run. All 256 entries get 65535, so
         // whichever entry a ZIP code leads to has a run longer than the table.
         i.eachRecord(i.header.zipDirectoryOffset, 256, 4,
                      [](std::uint8_t* e) { encodeFixed16(e + 2, 0xFFFF); });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         const char* text = nullptr;
         EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultFormatError);
         // Even 00000 gives a format error and not a "not found", because the run is refused
         // before its records could settle the question.
         EXPECT_EQ(conv.StateOfZipCode("00000", &text), qvx::ResultFormatError);
       }},
      {"city key directory entries running past the city table",
       [](Image& i) {
         i.eachRecord(i.header.cityKeyDirectoryOffset, 256, 4, [](std::uint8_t* e) {
           // An entry of length 0 has nothing to read, so it is left alone; the others now start
           // at record 65520, past the end of the city table.
           if (decodeFixed16(e + 2) != 0) encodeFixed16(e, 0xFFF0);
         });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         expectCursorEmptiedBy(
             [&](qvx::ResultCursor** c) { return conv.AllStates(c); },
             [&](qvx::ResultCursor** c) { return conv.StatesOfCity("Springfield", c); },
             qvx::ResultFormatError);
         qvx::ResultCursor* cursor = nullptr;
         // ZipCodesOfCity finds its city through the same directory, so it must report the damage
         // too and not an unknown city.
         EXPECT_EQ(conv.ZipCodesOfCity("Springfield", "MA", &cursor), qvx::ResultFormatError);
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(DamagedIndexTest, KeysThatCannotBeExpanded) {
  // The image and the bad key are declared outside the cases because the damage functions hold the
  // key by reference and run later, in the loop.
  const Image clean = smallImage();
  const std::vector<std::uint8_t> bad = unexpandableKey(clean);
  const Case cases[] = {
      {"every city key",
       [&](Image& i) {
         // Overwrites just the key at the start of each 27-byte record; the links behind it stay
         // good, so the key alone decides the result.
         i.eachRecord(i.header.cityTableOffset, i.header.cityTableCount, 27,
                      [&](std::uint8_t* r) { std::memcpy(r, bad.data(), bad.size()); });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         const char* text = "untouched";
         EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultFormatError);
         // A failed lookup must leave the caller's pointer alone, not set it to null or to a
         // half-expanded name.
         EXPECT_STREQ(text, "untouched");
         qvx::ResultCursor* cursor = nullptr;
         // A search passes over a key that cannot be expanded, so the city is not found. A lookup
         // that has to hand out the name, as above, reports a format error instead.
         EXPECT_EQ(conv.StatesOfCity("Springfield", &cursor), qvx::ResultStatesOfCityNotFound);
         // The planted key is the coded form of this very text, and still it must not match.
         EXPECT_EQ(conv.StatesOfCity("A", &cursor), qvx::ResultStatesOfCityNotFound);
       }},
      {"every listed city key",
       [&](Image& i) {
         // An entry of this list is a 22-byte key and nothing more. The keys in the city table
         // remain good, so the failure comes from the list alone.
         i.eachRecord(i.header.cityKeyTableOffset, i.header.cityKeyTableCount, 22,
                      [&](std::uint8_t* r) { std::memcpy(r, bad.data(), bad.size()); });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.CitiesOfState("CA", &cursor), qvx::ResultFormatError);
         EXPECT_EQ(cursor, nullptr);
       }},
      // A set repeat bit would expand to whatever the codec expanded last,
      // so an answer would depend on the order of earlier lookups.
      {"repeat bit set in every key",
       [](Image& i) {
         // Keys are stored twice, and both copies are marked: CitiesOfState reads this list, while
         // CityOfZipCode reads the key in the city record.
         i.eachRecord(i.header.cityKeyTableOffset, i.header.cityKeyTableCount, 22,
                      [](std::uint8_t* r) { r[0] |= 1; });
         i.eachRecord(i.header.cityTableOffset, i.header.cityTableCount, 27,
                      [](std::uint8_t* r) { r[0] |= 1; });
       },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.CitiesOfState("NY", &cursor), qvx::ResultFormatError);
         EXPECT_EQ(cursor, nullptr);
         const char* text = nullptr;
         EXPECT_EQ(conv.CityOfZipCode("10001", &text), qvx::ResultFormatError);
       }},
  };
  for (const Case& c : cases) run(c);
}

// One byte changed in the index of one record: no query answers ResultOk
// with an item the creator could not have written.
TEST_F(DamagedIndexTest, NoImpossibleItemsFromOneChangedByte) {
  ASSERT_FALSE(oneRecordIndexPath().empty());
  const Image clean = imageOf(oneRecordIndexPath());
  // Writes the coded key of city and state over the one city record's key
  // and the one city-key entry.
  const auto plantKey = [&clean](const char* city, const char* state) {
    // The returned function runs after plantKey has ended, so it copies the two pointers; they
    // point to string literals, which outlive it. The clean image belongs to the test and can be
    // held by reference.
    return [&clean, city, state](Image& i) {
      const std::vector<std::uint8_t> key = codedKey(clean, city, state);
      // With a single city, the start of each table is the start of its one key, so no index is
      // needed. The rest of the city record keeps its links.
      std::memcpy(i.bytes.data() + i.header.cityTableOffset, key.data(), key.size());
      std::memcpy(i.bytes.data() + i.header.cityKeyTableOffset, key.data(), key.size());
    };
  };
  // A planted key is refused wherever it would be handed out, and matches no
  // city of that name.
  const auto keyIsRefused = [](const char* cityText) {
    return [cityText](qvx::Converter& conv) {
      const char* text = nullptr;
      // The first query reaches the planted key through the city record, the second through the
      // key list. Both would hand out its text, so both refuse; the search by name simply finds
      // nothing.
      EXPECT_EQ(conv.CityOfZipCode("90210", &text), qvx::ResultFormatError);
      qvx::ResultCursor* cursor = nullptr;
      EXPECT_EQ(conv.CitiesOfState("CA", &cursor), qvx::ResultFormatError);
      EXPECT_EQ(conv.StatesOfCity(cityText, &cursor), qvx::ResultStatesOfCityNotFound);
    };
  };
  const Case cases[] = {
      // The numbers read one byte late are not ZIP codes.
      {"ZIPs-by-state offset one byte on",
       [](Image& i) { i.setField(kZipsByStateOffset, i.header.zipsByStateOffset + 1); },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         // The other ZIP list keeps its offset, so the city query still gives 90210, which also
         // shows that a refused query does not spoil the converter for the next one.
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.ZipCodesOfState("CA", &cursor), qvx::ResultFormatError);
         EXPECT_EQ(cursor, nullptr);
         // ASSERT, because cursor is still null if this query fails and must not be walked.
         ASSERT_EQ(conv.ZipCodesOfCity("Beverly Hills", "CA", &cursor), qvx::ResultOk);
         EXPECT_EQ(items(cursor), std::vector<std::string>{"90210"});
       }},
      {"ZIPs-by-city offset one byte on",
       [](Image& i) { i.setField(kZipsByCityOffset, i.header.zipsByCityOffset + 1); },
       qvx::ResultOk,
       [](qvx::Converter& conv) {
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.ZipCodesOfCity("Beverly Hills", "CA", &cursor), qvx::ResultFormatError);
       }},
      // The listed key is read from bytes that hold no key.
      {"city key table offset, second byte zeroed",
       [](Image& i) { i.bytes[kCityKeyTableOffset + 1] = 0; }, qvx::ResultOk,
       [](qvx::Converter& conv) {
         // Offsets are stored low byte first, so 0x1234 would become 0x0034. The key is then read
         // from an earlier place that still lies inside the file, so its content, not its
         // position, has to give it away.
         qvx::ResultCursor* cursor = nullptr;
         EXPECT_EQ(conv.CitiesOfState("CA", &cursor), qvx::ResultFormatError);
         EXPECT_EQ(cursor, nullptr);
       }},
      {"state table offset, low byte zeroed",
       [](Image& i) { i.bytes[kStateTableOffset] = 0; },
       qvx::ResultFormatError,
       {}},
      {"state code of control bytes",
       [](Image& i) { i.bytes[i.header.stateTableOffset] = 0x01; },
       qvx::ResultFormatError,
       {}},
      {"state code in small letters",
       [](Image& i) { std::memcpy(i.bytes.data() + i.header.stateTableOffset, "ca", 2); },
       qvx::ResultFormatError,
       {}},
      {"symbol table, first byte 0xFF",
       [](Image& i) { i.bytes[i.header.codec.symbolTableOffset] = 0xFF; },
       qvx::ResultFormatError,
       {}},
      // The symbol table is sound; the keys use its symbols in orders the
      // creator never writes.
      {"city key with a leading space", plantKey(" BEVERLY HILLS", "CA"), qvx::ResultOk,
       keyIsRefused(" Beverly Hills")},
      {"city key whose state is not two capital letters", plantKey("BEVERLY HILLS", " C"),
       qvx::ResultOk, keyIsRefused("Beverly Hills")},
  };
  // Each call copies the clean image, which also has to stay unchanged because plantKey codes its
  // keys with the model in it.
  for (const Case& c : cases) runOn(clean, c);
}

TEST_F(DamagedIndexTest, DamagedModel) {
  const Case cases[] = {
      {"code tree section overwritten",
       [](Image& i) {
         // The length is the distance to the next section, which relies on the code tree lying
         // before the symbol table. The symbol table itself stays whole.
         std::memset(i.bytes.data() + i.header.codec.codeTreeOffset, 0xFF,
                     i.header.codec.symbolTableOffset - i.header.codec.codeTreeOffset);
       },
       qvx::ResultFormatError,
       {}},
      {"code table section zeroed",
       [](Image& i) {
         // Likewise relies on the code table lying right before the code tree; the tree is left
         // good, so the zeroed table alone must make the opening fail.
         std::memset(i.bytes.data() + i.header.codec.codeTableOffset, 0,
                     i.header.codec.codeTreeOffset - i.header.codec.codeTableOffset);
       },
       qvx::ResultFormatError,
       {}},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace qvx::testing
