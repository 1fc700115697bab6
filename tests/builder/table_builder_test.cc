// The table builder over hand-made records with made-up keys: counts,
// tables, links, directories, progress, cancellation and refused sources.
#include "builder/table_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "builder/record_sort.h"
#include "builder/source_record_comparator.h"
#include "common/failure.h"
#include "host_doubles.h"
#include "record_fixture.h"
#include "stored_index.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::CancelAt;
using testing::Entry;
using testing::makeKey;
using testing::makeRecord;
using testing::Record;
using testing::RecordingSink;
using testing::StoredIndex;
using testing::VectorStream;

// Where the builder writes in these tests: after a made-up model.
constexpr std::uint32_t kStart = 100;

// What one run of the builder left behind. The result is 1 for a finished build, 0 for a cancelled
// one, and stays -1 if the builder throws. The header must be filled before tables() is called,
// because decoding finds each region through its offsets and counts.
struct Built {
  int result = -1;
  VectorStream stream;
  IndexHeader header;
  std::uint32_t n = 0, c = 0, s = 0, k = 0;
  StoredIndex tables() const { return testing::decodeStoredIndex(stream.bytes(), header); }
};

// Copies the records into the builder's array and runs it on a stream placed at kStart. An
// exception passes straight through to the test, in which case the result and the four counts keep
// their initial values.
void build(const std::vector<Record>& records, Built& out, CancelFlag* cancel = nullptr,
           ProgressSink* sink = nullptr) {
  RecordArray array;
  array.init(static_cast<std::uint32_t>(records.size()));
  for (std::uint32_t i = 0; i < records.size(); ++i) array.set(i, records[i].data());
  out.stream.seekAbsolute(kStart);
  TableCounts counts;
  out.result = buildTables(array, out.stream, out.header, cancel, sink, &counts) ? 1 : 0;
  out.n = counts.records;
  out.c = counts.cities;
  out.s = counts.states;
  out.k = counts.cityKeys;
}

// The starting point for expected directories. An empty ZIP bucket is expected to stay {0, 0},
// whereas an empty city key bucket carries the running first index, so the city expectations must
// fill in more than the used entries.
std::vector<Entry> emptyDirectory() { return std::vector<Entry>(256, Entry{0, 0}); }

// With a single record each table has one row, so the distance between two neighbouring offsets is
// the row width itself: 7, 27, 10, 4, 4 and 22 bytes after two directories of 1024.
TEST(BuildTables, OneRecord) {
  Built built;
  RecordingSink sink;
  build({makeRecord(12345, "\x42SPRINGFIELD", "IL", "IL")}, built, nullptr, &sink);
  ASSERT_EQ(built.result, 1);
  EXPECT_EQ(built.n, 1u);
  EXPECT_EQ(built.c, 1u);
  EXPECT_EQ(built.s, 1u);
  EXPECT_EQ(built.k, 1u);

  const IndexHeader& h = built.header;
  EXPECT_EQ(h.zipDirectoryOffset, kStart);
  EXPECT_EQ(h.cityKeyDirectoryOffset, kStart + 1024);
  EXPECT_EQ(h.zipTableOffset, kStart + 2048);
  EXPECT_EQ(h.cityTableOffset, kStart + 2048 + 7);
  EXPECT_EQ(h.stateTableOffset, kStart + 2048 + 7 + 27);
  EXPECT_EQ(h.zipsByCityOffset, kStart + 2048 + 7 + 27 + 10);
  EXPECT_EQ(h.zipsByStateOffset, kStart + 2048 + 7 + 27 + 10 + 4);
  EXPECT_EQ(h.cityKeyTableOffset, kStart + 2048 + 7 + 27 + 10 + 8);
  EXPECT_EQ(built.stream.bytes().size(), kStart + 2048 + 7 + 27 + 10 + 8 + 22);
  EXPECT_EQ(h.zipTableCount, 1u);
  EXPECT_EQ(h.cityTableCount, 1u);
  EXPECT_EQ(h.stateTableCount, 1u);
  EXPECT_EQ(h.zipsByCityCount, 1u);
  EXPECT_EQ(h.zipsByStateCount, 1u);
  EXPECT_EQ(h.cityKeyTableCount, 1u);
  EXPECT_EQ(built.stream.writes, 8);  // each region in one write

  const StoredIndex t = built.tables();
  std::vector<Entry> zipDirectory = emptyDirectory();
  // A bucket spans 512 ZIP numbers. 12345 >> 9 is 24, since 24 * 512 = 12288 and the next bucket
  // begins at 12800.
  zipDirectory[12345 >> 9] = {0, 1};
  EXPECT_EQ(t.zipDirectory, zipDirectory);
  std::vector<Entry> cityDirectory = emptyDirectory();
  // Buckets after the one in use are empty but point past its single row, giving {1, 0}. Those
  // before 0x42 have seen no rows yet and stay {0, 0}.
  for (int b = 0x43; b < 256; ++b) cityDirectory[b] = {1, 0};
  cityDirectory[0x42] = {0, 1};
  EXPECT_EQ(t.cityKeyDirectory, cityDirectory);

  ASSERT_EQ(t.states.size(), 1u);
  EXPECT_EQ(t.states[0].code, "IL");
  EXPECT_EQ(t.states[0].zipFirst, 0);
  EXPECT_EQ(t.states[0].zipCount, 1);
  EXPECT_EQ(t.states[0].cityFirst, 0);
  EXPECT_EQ(t.states[0].cityCount, 1);
  ASSERT_EQ(t.cities.size(), 1u);
  EXPECT_EQ(t.cities[0].key, makeKey("\x42SPRINGFIELD"));
  EXPECT_EQ(t.cities[0].stateIndex, 0);
  EXPECT_EQ(t.cities[0].zipFirst, 0);
  EXPECT_EQ(t.cities[0].zipCount, 1);
  ASSERT_EQ(t.zips.size(), 1u);
  EXPECT_EQ(t.zips[0].zip, 12345u);
  EXPECT_EQ(t.zips[0].stateIndex, 0);
  EXPECT_EQ(t.zips[0].cityIndex, 0);
  EXPECT_EQ(t.zipsByCity, std::vector<std::uint32_t>{12345});
  EXPECT_EQ(t.zipsByState, std::vector<std::uint32_t>{12345});
  ASSERT_EQ(t.cityKeys.size(), 1u);
  EXPECT_EQ(t.cityKeys[0], makeKey("\x42SPRINGFIELD"));

  // Every report in order, with the percentages of the algorithm.
  const std::vector<std::pair<const char*, std::vector<int>>> expected = {
      {"Counting number of data elements.", {0, 25, 50, 75, 100}},
      {"Storing zipcodes.", {0, 0, 50}},
      {"Storing city names.", {0, 25, 75}},
      {"Storing state names.", {0, 50}},
      {"Creating links in state table.", {0, 0, 50}},
      {"Sorting state names.", {0}},
      {"Creating links in city table.", {0, 0, 50}},
      {"Sorting city names.", {0}},
      {"Creating links in zipcodes table.", {0, 0, 50}},
      {"Sorting zipcodes names.", {0}},
      {"Storing.", {0, 12, 25, 37, 50, 62, 75, 87, 100}},
  };
  std::vector<testing::Report> reports;
  for (const auto& [text, percents] : expected) {
    // The product is computed in double and narrowed to float last. Multiplying in float could
    // differ in the last bit and make an equal percentage compare unequal.
    for (int p : percents) reports.push_back({text, static_cast<float>(p * 0.01)});
  }
  EXPECT_EQ(sink.reports, reports);
  EXPECT_EQ(sink.reports.back().fraction, 1.0f);
  for (std::int32_t reserved : sink.reservedSeen) EXPECT_EQ(reserved, 0);
}

TEST(BuildTables, StateThatIsOnlyACityStateHasNoZips) {
  // Records 1 to 3 are cities of NY whose ZIP codes lie in NJ.
  Built built;
  // The two groupings use different states of a record: ZIP runs follow the second state given
  // here, city runs the first. That gives NJ four ZIPs but one city, and NY three cities but no
  // ZIP.
  build({makeRecord(7001, "A", "NY", "NJ"), makeRecord(7002, "B", "NY", "NJ"),
         makeRecord(7003, "C", "NY", "NJ"), makeRecord(7004, "D", "NJ", "NJ")},
        built);
  ASSERT_EQ(built.result, 1);
  const StoredIndex t = built.tables();
  ASSERT_EQ(t.states.size(), 2u);
  EXPECT_EQ(t.states[0].code, "NJ");
  EXPECT_EQ(t.states[0].zipFirst, 0);
  EXPECT_EQ(t.states[0].zipCount, 4);
  EXPECT_EQ(t.states[0].cityFirst, 0);
  EXPECT_EQ(t.states[0].cityCount, 1);
  EXPECT_EQ(t.states[1].code, "NY");
  // An empty run still carries the running position: NJ's four ZIPs come first, so NY starts at 4
  // with a count of 0.
  EXPECT_EQ(t.states[1].zipFirst, 4);
  EXPECT_EQ(t.states[1].zipCount, 0);
  EXPECT_EQ(t.states[1].cityFirst, 1);
  EXPECT_EQ(t.states[1].cityCount, 3);
  for (const auto& zip : t.zips) EXPECT_EQ(zip.stateIndex, 0) << zip.zip;  // all in NJ
  ASSERT_EQ(t.cities.size(), 4u);
  EXPECT_EQ(t.cities[0].stateIndex, 1);  // A is in NY
  EXPECT_EQ(t.cities[3].stateIndex, 0);  // D is in NJ
  // The city table is ordered by key alone, so A leads it, while this table is grouped by state
  // first. NJ sorts before NY, which puts D at the front.
  EXPECT_EQ(t.cityKeys[0], makeKey("D"));
}

TEST(BuildTables, TwoRecordsOfOneCity) {
  Built built;
  // The ZIPs are given in falling order, so the checks below also show that the ZIP table is
  // sorted and does not keep the order of the source.
  build({makeRecord(200, "SAME", "TX", "TX"), makeRecord(100, "SAME", "TX", "TX")}, built);
  ASSERT_EQ(built.result, 1);
  EXPECT_EQ(built.c, 1u);
  EXPECT_EQ(built.k, 1u);
  const StoredIndex t = built.tables();
  ASSERT_EQ(t.cities.size(), 1u);
  EXPECT_EQ(t.cities[0].zipFirst, 0);
  EXPECT_EQ(t.cities[0].zipCount, 2);
  EXPECT_EQ(t.states[0].zipCount, 2);
  ASSERT_EQ(t.zips.size(), 2u);
  EXPECT_EQ(t.zips[0].zip, 100u);
  EXPECT_EQ(t.zips[1].zip, 200u);
  EXPECT_EQ(t.zips[0].cityIndex, 0);
  EXPECT_EQ(t.zips[1].cityIndex, 0);
}

// Keys that agree in their first bytes and differ only near their end are
// still told apart and ordered by their last bytes.
TEST(BuildTables, KeysThatDifferOnlyAtTheEnd) {
  // One byte short of a full key, so the letter appended to it fills the last position. A
  // comparison that stopped early would merge the keys ending in A, B and C.
  const std::string common(kCodedKeySize - 1, 'K');
  const std::vector<Record> records = {
      makeRecord(10, common + "C", "NY", "NY"), makeRecord(11, common + "A", "NY", "NY"),
      makeRecord(12, common + "C", "NY", "NY"), makeRecord(13, common + "B", "NY", "NY"),
      makeRecord(14, common + "A", "NJ", "NJ"), makeRecord(15, "KKKKKKX", "NY", "NY")};
  Built built;
  build(records, built);
  ASSERT_EQ(built.result, 1);
  // The distinct keys are the endings A, B and C plus KKKKKKX, which makes 4. The key ending in A
  // occurs in both NY and NJ, and the table grouped by state stores it once for each: 1 for NJ and
  // 4 for NY, 5 in all.
  EXPECT_EQ(built.c, 4u);
  EXPECT_EQ(built.k, 5u);
  const StoredIndex t = built.tables();
  ASSERT_EQ(t.cities.size(), 4u);
  const std::vector<std::string> keys = {common + "A", common + "B", common + "C", "KKKKKKX"};
  for (std::size_t r = 0; r < keys.size(); ++r) EXPECT_EQ(t.cities[r].key, makeKey(keys[r])) << r;
  // Each ZIP record leads to its own key.
  for (const auto& zip : t.zips) {
    // The ZIPs were numbered from 10 in source order, so subtracting 10 leads from a sorted row
    // back to the record it came from.
    const Record& record = records[zip.zip - 10];
    ASSERT_LT(zip.cityIndex, t.cities.size());
    EXPECT_TRUE(std::equal(t.cities[zip.cityIndex].key.begin(), t.cities[zip.cityIndex].key.end(),
                           recordKey(record.data())))
        << zip.zip;
  }
}

TEST(BuildTables, DirectoriesOfSharedFirstBytesAndZipBuckets) {
  Built built;
  // 0 and 511 are the two ends of the first ZIP bucket and 512 opens the next. The key bytes 0x01
  // and 0xff lie near the ends of the byte range; 0xff must sort last, which holds only if key
  // bytes compare as unsigned.
  build({makeRecord(0, "AB", "NY", "NY"), makeRecord(511, "AC", "NY", "NY"),
         makeRecord(512, "B", "NY", "NY"), makeRecord(99999, "\xff", "NY", "NY"),
         makeRecord(99500, "\x01", "NY", "NY")},
        built);
  ASSERT_EQ(built.result, 1);
  const StoredIndex t = built.tables();

  std::vector<Entry> zipDirectory = emptyDirectory();
  zipDirectory[0] = {0, 2};
  zipDirectory[1] = {2, 1};
  zipDirectory[194] = {3, 1};  // 99500 >> 9
  zipDirectory[195] = {4, 1};  // 99999 >> 9
  EXPECT_EQ(t.zipDirectory, zipDirectory);

  std::vector<Entry> expected(256);
  std::uint16_t first = 0;
  // Builds the expected directory as a running sum. Byte 0x01 gives {0, 1}, 'A' gives {1, 2}, 'B'
  // gives {3, 1} and 0xff gives {4, 1}; the empty buckets between repeat the next first index with
  // a count of 0.
  for (int b = 0; b < 256; ++b) {
    const std::uint16_t count = (b == 'A') ? 2 : (b == 'B' || b == 0x01 || b == 0xff) ? 1 : 0;
    expected[b] = {first, count};
    first = static_cast<std::uint16_t>(first + count);
  }
  EXPECT_EQ(t.cityKeyDirectory, expected);
  EXPECT_EQ(t.cityKeyDirectory['A'], (Entry{1, 2}));
  EXPECT_EQ(t.cityKeyDirectory['A' + 1], (Entry{3, 1}));
}

// Checks every link of a built index against the records it came from.
void expectConsistent(const std::vector<Record>& records, const StoredIndex& t) {
  std::map<std::uint32_t, const Record*> byZip;
  for (const Record& r : records) byZip[recordZip(r.data())] = &r;
  ASSERT_EQ(t.zips.size(), records.size());
  for (std::size_t i = 0; i < t.zips.size(); ++i) {
    if (i > 0) {
      // Strictly rising ZIPs, an equal number of rows and the lookup in byZip, which throws for an
      // unknown ZIP, together show that the table holds exactly the source's ZIPs.
      ASSERT_LT(t.zips[i - 1].zip, t.zips[i].zip);
    }
    const Record& r = *byZip.at(t.zips[i].zip);
    ASSERT_LT(t.zips[i].stateIndex, t.states.size());
    EXPECT_EQ(t.states[t.zips[i].stateIndex].code,
              std::string(reinterpret_cast<const char*>(recordZipState(r.data())), 2));
    ASSERT_LT(t.zips[i].cityIndex, t.cities.size());
    EXPECT_TRUE(std::equal(t.cities[t.zips[i].cityIndex].key.begin(),
                           t.cities[t.zips[i].cityIndex].key.end(), recordKey(r.data())));
  }
  for (std::size_t i = 0; i < t.cities.size(); ++i) {
    if (i > 0) {
      ASSERT_LT(t.cities[i - 1].key, t.cities[i].key);
    }
    const auto& city = t.cities[i];
    // Multisets compare the members of a run but not their order, which depends on the sort
    // sequence and has its own test below.
    std::multiset<std::uint32_t> expected, actual;
    for (const Record& r : records) {
      if (std::equal(city.key.begin(), city.key.end(), recordKey(r.data()))) {
        expected.insert(recordZip(r.data()));
        EXPECT_EQ(t.states.at(city.stateIndex).code,
                  std::string(reinterpret_cast<const char*>(recordCityState(r.data())), 2));
      }
    }
    for (int z = 0; z < city.zipCount; ++z) actual.insert(t.zipsByCity.at(city.zipFirst + z));
    EXPECT_EQ(actual, expected);
  }
  std::size_t zipsSeen = 0, keysSeen = 0;
  for (std::size_t j = 0; j < t.states.size(); ++j) {
    if (j > 0) {
      ASSERT_LT(t.states[j - 1].code, t.states[j].code);
    }
    const auto& state = t.states[j];
    // Each run must begin where the previous one ended. With the totals checked after the loop,
    // this rules out gaps, overlaps and rows that belong to no state.
    EXPECT_EQ(state.zipFirst, zipsSeen);
    EXPECT_EQ(state.cityFirst, keysSeen);
    std::multiset<std::uint32_t> expectedZips, actualZips;
    // Several records can share a key, so the expected side collapses them. A repeat on the stored
    // side would vanish in a set too; the strict order check between neighbours is what catches
    // it.
    std::set<std::array<std::uint8_t, 22>> expectedKeys, actualKeys;
    for (const Record& r : records) {
      if (std::string(reinterpret_cast<const char*>(recordZipState(r.data())), 2) == state.code) {
        expectedZips.insert(recordZip(r.data()));
      }
      if (std::string(reinterpret_cast<const char*>(recordCityState(r.data())), 2) == state.code) {
        std::array<std::uint8_t, 22> key;
        std::copy(recordKey(r.data()), recordKey(r.data()) + 22, key.begin());
        expectedKeys.insert(key);
      }
    }
    for (int z = 0; z < state.zipCount; ++z)
      actualZips.insert(t.zipsByState.at(state.zipFirst + z));
    for (int y = 0; y < state.cityCount; ++y) {
      const auto& key = t.cityKeys.at(state.cityFirst + y);
      if (y > 0) {
        EXPECT_LT(t.cityKeys.at(state.cityFirst + y - 1), key);
      }
      actualKeys.insert(key);
    }
    EXPECT_EQ(actualZips, expectedZips) << state.code;
    EXPECT_EQ(actualKeys, expectedKeys) << state.code;
    zipsSeen += state.zipCount;
    keysSeen += state.cityCount;
  }
  EXPECT_EQ(zipsSeen, records.size());
  EXPECT_EQ(keysSeen, t.cityKeys.size());
}

// Random records: a city name may occur in several states, ZSTATE is often
// not CSTATE, and every ZSTATE is some record's CSTATE.
std::vector<Record> randomRecords(std::uint32_t count, std::uint32_t seed) {
  // The count must lie between 7 and 99999: the first seven records are overwritten at the end,
  // and each record takes its own entry of the shuffled ZIP list, which keeps the ZIPs distinct.
  std::mt19937 random(seed);
  const char* states[] = {"AK", "CA", "NJ", "NY", "PA", "TX", "WY"};
  std::vector<std::uint32_t> zips(99999);
  for (std::uint32_t i = 0; i < zips.size(); ++i) zips[i] = i + 1;
  std::shuffle(zips.begin(), zips.end(), random);
  std::vector<Record> records;
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* cityState = states[random() % 7];
    const char* zipState = (random() % 3 == 0) ? states[random() % 7] : cityState;
    // The first byte is 0, 60, 120 or 180, which spreads the keys over the directory and includes
    // values above 127. Adding the city state to the key ties each key to one state, as
    // expectConsistent needs. At most 4 * 5 * 7 = 140 such keys exist, so large inputs have many
    // records to a city.
    std::string key(1, static_cast<char>(random() % 4 * 60));
    key += static_cast<char>('A' + random() % 5);
    key += cityState;
    records.push_back(makeRecord(zips[i], key, cityState, zipState));
  }
  // Make sure every state occurs as a CSTATE.
  for (int s = 0; s < 7; ++s) {
    // Keeps the ZIP already drawn, so the ZIPs stay distinct. Without these records a small input
    // could use a ZIP state that is no record's city state, and the builder refuses such a source.
    records[s] = makeRecord(recordZip(records[s].data()), std::string("S") + states[s], states[s],
                            states[s]);
  }
  return records;
}

TEST(BuildTables, LinksAreConsistentOnRandomRecords) {
  // With a count of 7 every random record is replaced, leaving one record to a state. At 3000 the
  // keys repeat heavily and runs become long.
  for (std::uint32_t count : {7u, 50u, 3000u}) {
    const std::vector<Record> records = randomRecords(count, count);
    Built built;
    build(records, built);
    ASSERT_EQ(built.result, 1);
    expectConsistent(records, built.tables());
  }
}

// The ZIP numbers inside a run of ZipsByState and ZipsByCity are in the order
// that the array's sequence of sorts leaves: orders 16, 3 (provided by 16),
// 2, 8, 4 (ZipsByState is taken here), 2 (ZipsByCity is taken here).
TEST(BuildTables, RunsKeepTheOrderOfTheSortSequence) {
  std::vector<Record> records = randomRecords(400, 99);
  Built built;
  build(records, built);
  ASSERT_EQ(built.result, 1);

  std::vector<std::uint8_t> bytes;
  for (const Record& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  SourceRecordComparator comparator;
  const auto sortBy = [&](std::uint32_t order) {
    // The sort is not stable, so the order among equal records depends on the order the previous
    // sort left. The replay must start from the same source order and go through the same steps; a
    // sort left out or added could change the runs.
    comparator.order = order;
    sortRecords(bytes.data(), static_cast<std::uint32_t>(records.size()), 30, comparator);
  };
  const auto zipsNow = [&] {
    std::vector<std::uint32_t> zips;
    for (std::size_t i = 0; i < records.size(); ++i) zips.push_back(recordZip(&bytes[i * 30]));
    return zips;
  };
  sortBy(16);
  sortBy(2);
  sortBy(8);
  sortBy(4);
  // Taken before the next sort, which rearranges the same bytes.
  const std::vector<std::uint32_t> byState = zipsNow();
  sortBy(2);
  const std::vector<std::uint32_t> byCity = zipsNow();

  const StoredIndex t = built.tables();
  EXPECT_EQ(t.zipsByState, byState);
  EXPECT_EQ(t.zipsByCity, byCity);
}

TEST(BuildTables, CancelledDuringStoringCityNamesWritesNothing) {
  Built built;
  CancelAt cancel;
  RecordingSink sink;
  // The sink sets off the flag from inside the build, when it receives the report with this text
  // and fraction. That ties the cancellation to a known stage without counting polls.
  sink.trigger = &cancel.trigger;
  sink.triggerText = "Storing city names.";
  sink.triggerFraction = 0.25f;
  build(randomRecords(20, 5), built, &cancel, &sink);
  EXPECT_EQ(built.result, 0);
  EXPECT_EQ(built.stream.writes, 0);
  EXPECT_EQ(built.header.zipDirectoryOffset, 0u);
  EXPECT_EQ(sink.messages().back(), "Storing city names.");
  // The triggering report is also the last one, so the builder must look at the flag after it and
  // before it reports again.
  EXPECT_EQ(sink.reports.back().fraction, 0.25f);
}

TEST(BuildTables, EveryPollStopsTheBuild) {
  const std::vector<Record> records = randomRecords(12, 3);
  // The number of polls of a whole build.
  Built reference;
  CancelAt never;
  // This run is not cancelled and only counts the polls. The loop then repeats the build once for
  // each of them, asking for a stop at the first poll, then the second, and so on to the last.
  build(records, reference, &never);
  ASSERT_EQ(reference.result, 1);
  ASSERT_GT(never.calls, 100u);
  for (std::uint32_t at = 1; at <= never.calls; ++at) {
    Built built;
    CancelAt cancel(at);
    build(records, built, &cancel);
    // Even a yes at the final poll must count as cancelled, although by then the work may be
    // nearly done.
    EXPECT_EQ(built.result, 0) << at;
    EXPECT_EQ(cancel.calls, at) << "the build went on polling after a yes";
    // Nothing is written once the flag is seen: at most the regions before it.
    EXPECT_LE(built.stream.bytes().size(), reference.stream.bytes().size());
  }
}

TEST(BuildTables, WithoutSinkOrFlagTheBuildMatches) {
  const std::vector<Record> records = randomRecords(40, 8);
  Built quiet, loud;
  build(records, quiet);
  RecordingSink sink;
  CancelAt never;
  build(records, loud, &never, &sink);
  ASSERT_EQ(quiet.result, 1);
  // Compares the whole stream, so reporting and polling may not influence a single stored byte.
  EXPECT_EQ(quiet.stream.bytes(), loud.stream.bytes());
}

TEST(BuildTables, RefusesSourcesBeyondTheFormat) {
  std::vector<Record> manyStates;
  // The codes run from AA to JW and are all different: for i = 256, 256 / 26 is 9 and the
  // remainder is 22. The ZIPs are distinct and valid, which leaves the number of states as the
  // only ground for refusal.
  for (std::uint32_t i = 0; i < 257; ++i) {
    const char code[3] = {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26), 0};
    manyStates.push_back(makeRecord(i, "CITY", code, code));
  }
  std::vector<Record> tooMany;
  // ZIPs 0 to 65535 are distinct and below 100000, so only the count is out of range: it is one
  // more than a 16-bit field can hold.
  for (std::uint32_t i = 0; i < 65536; ++i) tooMany.push_back(makeRecord(i, "CITY", "NY", "NY"));
  const std::vector<std::pair<const char*, std::vector<Record>>> cases = {
      {"no records", {}},
      {"257 states", manyStates},
      {"65536 records", tooMany},
      {"a ZSTATE that is no CSTATE",
       {makeRecord(1, "A", "NY", "NY"), makeRecord(2, "B", "NY", "ZZ")}},
      {"a zip twice, in two cities",
       {makeRecord(7, "A", "NY", "NY"), makeRecord(8, "B", "NJ", "NJ"),
        makeRecord(7, "C", "NY", "NY")}},
      {"a zip twice, in one city",
       {makeRecord(99999, "A", "NY", "NY"), makeRecord(99999, "A", "NY", "NY")}},
      {"a zip above 99999", {makeRecord(1, "A", "NY", "NY"), makeRecord(100000, "B", "NY", "NY")}},
  };
  for (const auto& [name, records] : cases) {
    Built built;
    // The refusal must come as an exception, not as the false result of a cancelled build, and
    // before the first region is written.
    EXPECT_THROW(build(records, built), UserError) << name;
    EXPECT_EQ(built.stream.writes, 0) << name;
  }
  // The largest counts the format holds are accepted.
  manyStates.pop_back();
  Built built;
  build(manyStates, built);
  EXPECT_EQ(built.result, 1);
  EXPECT_EQ(built.s, 256u);
  // The codes rise with the ZIPs, so the highest ZIP, 255, belongs to the last state, JV. Its
  // index of 255 is the largest that the one-byte field can hold.
  EXPECT_EQ(built.tables().zips.back().stateIndex, 255);
}

}  // namespace
}  // namespace qvx::internal
