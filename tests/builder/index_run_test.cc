// Whole runs of the index creator through its host-facing object, on the
// real file system: result codes, progress, cancellation, refused sources,
// failing file operations, and what each leaves on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "boundary/index_creator.h"
#include "codec/name_codec.h"
#include "common/ascii.h"
#include "common/normalise_name.h"
#include "failing_opener.h"
#include "host_doubles.h"
#include "storage/index_header.h"
#include "storage/memory_stream.h"
#include "stored_index.h"
#include "support/temp_dir.h"
#include "test_source.h"

namespace qvx::internal {
namespace {

using testing::CancelAt;
using testing::FailingOpener;
using testing::RecordingSink;
using testing::SourceRow;
using testing::StoredIndex;
using testing::TempDir;
using testing::TestSource;

constexpr DataDate kDate = {1, 7, 2005};
const std::vector<std::uint8_t> kOldContents = {'o', 'l', 'd'};

SourceRow row(const char* zip, const char* city, const char* state) {
  return {zip, city, state, state};
}

std::vector<SourceRow> fiveRows() {
  return {row("10001", "NEW YORK", "NY"), row("10002", "NEW YORK", "NY"),
          row("07001", "AVENEL", "NJ"), row("07002", "BAYONNE", "NJ"),
          row("19019", "PHILADELPHIA", "PA")};
}

std::int32_t create(TestSource& source, const std::string& path, CancelFlag* cancel = nullptr,
                    ProgressSink* sink = nullptr, StreamOpener& opener = fileSystem()) {
  IndexCreator creator(opener);
  return creator.CreateIndex(&source, &kDate, path.c_str(), cancel, sink);
}

// An index file read back: its header, its tables and its codec.
struct ReadBack {
  explicit ReadBack(const std::string& path) : bytes(testing::readBytes(path)) {
    MemoryStream stream(bytes);
    status = header.readFrom(stream);
    tables = testing::decodeStoredIndex(bytes, header);
    codec.loadModel(header.codec, stream);
  }
  // The city and state that a city record's key expands to.
  std::string expand(const std::array<std::uint8_t, 22>& key) {
    char city[kExpandedCitySize];
    char state[3];
    if (codec.expandKey(key.data(), city, state) == 0) return "<no key>";
    return std::string(city) + "/" + state;
  }

  std::vector<std::uint8_t> bytes;
  IndexHeader header;
  HeaderStatus status = HeaderTruncated;
  StoredIndex tables;
  NameCodec codec;
};

TEST(IndexRun, OneRecordGivesACompleteFile) {
  TempDir dir;
  const std::string path = dir.file("one.qvx");
  TestSource source({row("62701", "Springfield", "IL")});
  RecordingSink sink;
  CancelAt never;
  ASSERT_EQ(create(source, path, &never, &sink), CreateOk);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"one.qvx"});

  ReadBack file(path);
  const IndexHeader& h = file.header;
  ASSERT_EQ(file.status, HeaderValid);
  EXPECT_EQ(std::memcmp(h.magic, "QVM", 4), 0);
  EXPECT_EQ(h.version, 257u);
  EXPECT_EQ(h.date.day, 1);
  EXPECT_EQ(h.date.month, 7);
  EXPECT_EQ(h.date.year, 2005);
  EXPECT_EQ(h.codec.repeatMode, 1u);
  EXPECT_EQ(h.codec.byteAlphabet, 0u);
  EXPECT_EQ(h.codec.maxKeyLength, 256u);
  EXPECT_EQ(h.codec.codeTableOffset, 100u);
  EXPECT_LT(h.codec.codeTableOffset, h.codec.codeTreeOffset);
  EXPECT_LT(h.codec.codeTreeOffset, h.codec.symbolTableOffset);
  EXPECT_LT(h.codec.symbolTableOffset, h.zipDirectoryOffset);
  EXPECT_EQ(h.zipDirectoryOffset % 4, 0u);
  EXPECT_EQ(h.cityKeyDirectoryOffset, h.zipDirectoryOffset + 1024);
  EXPECT_EQ(h.cityKeyTableOffset + 22, file.bytes.size());
  for (std::uint32_t count : {h.zipTableCount, h.cityTableCount, h.stateTableCount,
                              h.zipsByCityCount, h.zipsByStateCount, h.cityKeyTableCount}) {
    EXPECT_EQ(count, 1u);
  }
  EXPECT_EQ(file.tables.zips[0].zip, 62701u);
  EXPECT_EQ(file.tables.states[0].code, "IL");
  EXPECT_EQ(file.expand(file.tables.cities[0].key), "SPRINGFIELD/IL");

  // The two passes report records handled out of the record count; then the
  // table builder's messages follow in their fixed order.
  ASSERT_GE(sink.reports.size(), 4u);
  const std::vector<testing::Report> passes = {{"Scanning data", 0.0f},
                                               {"Scanning data", 1.0f},
                                               {"Loading data", 0.0f},
                                               {"Loading data", 1.0f}};
  EXPECT_EQ(std::vector<testing::Report>(sink.reports.begin(), sink.reports.begin() + 4), passes);
  const std::vector<std::string> messages = {"Scanning data",
                                             "Loading data",
                                             "Counting number of data elements.",
                                             "Storing zipcodes.",
                                             "Storing city names.",
                                             "Storing state names.",
                                             "Creating links in state table.",
                                             "Sorting state names.",
                                             "Creating links in city table.",
                                             "Sorting city names.",
                                             "Creating links in zipcodes table.",
                                             "Sorting zipcodes names.",
                                             "Storing."};
  EXPECT_EQ(sink.messages(), messages);
  EXPECT_EQ(sink.reports.back(), (testing::Report{"Storing.", 1.0f}));
}

TEST(IndexRun, NoRecordsDoesNothingElse) {
  TempDir dir;
  TestSource source({});
  RecordingSink sink;
  CancelAt cancel;
  EXPECT_EQ(create(source, dir.file("x.qvx"), &cancel, &sink), CreateNoRecords);
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_TRUE(sink.reports.empty());
  EXPECT_EQ(cancel.calls, 0u);
  EXPECT_EQ(source.countCalls, 1);
  EXPECT_EQ(source.scanCalls + source.loadCalls, 0);
}

TEST(IndexRun, CancelledBeforeAnythingIsOnDisk) {
  struct Case {
    std::uint32_t answerFrom;
    std::vector<float> scanning;  // the fractions reported before the stop
    int scanCalls;
  };
  const Case cases[] = {
      {1, {}, 0},                  // from the start
      {4, {0.0f, 0.2f, 0.4f}, 3},  // the poll after the third record of the first pass
  };
  for (const Case& c : cases) {
    TempDir dir;
    TestSource source(fiveRows());
    RecordingSink sink;
    CancelAt cancel(c.answerFrom);
    EXPECT_EQ(create(source, dir.file("x.qvx"), &cancel, &sink), CreateCancelled);
    EXPECT_TRUE(dir.entries().empty());
    std::vector<testing::Report> expected;
    for (float f : c.scanning) expected.push_back({"Scanning data", f});
    EXPECT_EQ(sink.reports, expected);
    EXPECT_EQ(source.scanCalls, c.scanCalls);
    EXPECT_EQ(source.loadCalls, 0);
  }
}

TEST(IndexRun, CancelledAfterTheModelLeavesThePathAsItWas) {
  struct Case {
    const char* text;
    float fraction;
  };
  const Case cases[] = {
      {"Loading data", 0.0f},          // stops after the first record of the second pass
      {"Storing city names.", 0.25f},  // inside the table builder
      {"Storing.", 0.5f},              // while the tables are written
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("x.qvx");
    testing::writeBytes(path, kOldContents);
    TestSource source(fiveRows());
    RecordingSink sink;
    CancelAt cancel;
    sink.trigger = &cancel.trigger;
    sink.triggerText = c.text;
    sink.triggerFraction = c.fraction;
    FailingOpener opener;
    EXPECT_EQ(create(source, path, &cancel, &sink, opener), CreateCancelled) << c.text;
    EXPECT_EQ(sink.reports.back().text, c.text);
    EXPECT_EQ(testing::readBytes(path), kOldContents) << c.text;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.qvx"}) << c.text;
    // The work went to a temporary file beside the target, removed again.
    ASSERT_EQ(opener.written.size(), 1u);
    EXPECT_EQ(opener.written[0].rfind(path + ".tmp-", 0), 0u);
    EXPECT_EQ(opener.removed, opener.written);
  }
}

TEST(IndexRun, MissingDirectoryIsAFileFailureAfterTheFirstPass) {
  TempDir dir;
  TestSource source(fiveRows());
  EXPECT_EQ(create(source, dir.file("missing/x.qvx")), CreateFileError);
  EXPECT_EQ(source.scanCalls, 6);
  EXPECT_EQ(source.loadCalls, 0);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(IndexRun, UntidyTextsGiveTheSameFileAsCleanOnes) {
  TempDir dir;
  TestSource clean({row("95101", "SAN JOSE", "CA"),
                    row("63101", "ST LOUIS", "MO"),
                    {"07001", "AVENEL", "NY", "NJ"},
                    row("07002", "BAYONNE", "NJ")});
  TestSource untidy({row("95101", "  san   Jose ", "ca"),
                     row("63101", "St  Louis", "mO"),
                     {"7001", " AVENEL\t", "ny", "nj"},
                     row("07002", "Bayonne  ", "Nj")});
  ASSERT_EQ(create(clean, dir.file("clean.qvx")), CreateOk);
  ASSERT_EQ(create(untidy, dir.file("untidy.qvx")), CreateOk);
  EXPECT_EQ(testing::readBytes(dir.file("clean.qvx")), testing::readBytes(dir.file("untidy.qvx")));
}

TEST(IndexRun, TwoRecordsOfOneCityShareOneCityRecord) {
  TempDir dir;
  const std::string path = dir.file("x.qvx");
  TestSource source({row("10002", "NEW YORK", "NY"), row("10001", "NEW YORK", "NY")});
  ASSERT_EQ(create(source, path), CreateOk);
  ReadBack file(path);
  ASSERT_EQ(file.tables.cities.size(), 1u);
  EXPECT_EQ(file.tables.cities[0].zipFirst, 0);
  EXPECT_EQ(file.tables.cities[0].zipCount, 2);
  EXPECT_EQ(file.expand(file.tables.cities[0].key), "NEW YORK/NY");
}

TEST(IndexRun, TwoRunsInOneProcessBehaveTheSame) {
  TempDir dir;
  RecordingSink first, second;
  TestSource a(fiveRows()), b(fiveRows());
  ASSERT_EQ(create(a, dir.file("a.qvx"), nullptr, &first), CreateOk);
  ASSERT_EQ(create(b, dir.file("b.qvx"), nullptr, &second), CreateOk);
  EXPECT_EQ(first.reports, second.reports);
  EXPECT_EQ(testing::readBytes(dir.file("a.qvx")), testing::readBytes(dir.file("b.qvx")));
}

TEST(IndexRun, RefusesSourcesTheFormatCannotHold) {
  std::vector<SourceRow> manyStates;
  for (int i = 0; i < 257; ++i) {
    const char code[3] = {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26), 0};
    manyStates.push_back(row(std::to_string(1000 + i).c_str(), "CITY", code));
  }
  std::string longCity;
  for (int i = 0; i < 3; ++i) longCity += "QUICK BROWN FOX JUMPS OVER THE LAZY DOG";

  struct Case {
    const char* name;
    std::vector<SourceRow> rows;
    void (*adjust)(TestSource&);
  };
  const auto none = [](TestSource&) {};
  const Case cases[] = {
      {"more than 65535 records", fiveRows(), [](TestSource& s) { s.reportedCount = 65536; }},
      {"a ZIP number above 99999", {row("10001", "A", "NY"), row("100000", "B", "NY")}, none},
      {"a ZIP number twice", {row("501", "A", "NY"), row("00501", "B", "NY")}, none},
      {"a city without letters", {row("10001", "A", "NY"), row("10002", " \t ", "NY")}, none},
      {"a ZSTATE that is no CSTATE", {row("10001", "A", "NY"), {"10002", "B", "NY", "ZZ"}}, none},
      {"a key longer than 22 coded bytes",
       {row("10001", "A", "NY"), row("10002", longCity.c_str(), "NY")},
       none},
      {"257 states", manyStates, none},
      {"more records than the count", fiveRows(), [](TestSource& s) { s.reportedCount = 4; }},
      {"fewer records than the count", fiveRows(), [](TestSource& s) { s.reportedCount = 6; }},
      {"a second pass that ends early", fiveRows(), [](TestSource& s) { s.loadOnly = 4; }},
      {"a null text", fiveRows(), [](TestSource& s) { s.nullTexts = true; }},
      {"a one-letter state", {row("10001", "A", "NY"), {"10002", "B", "P", "P"}}, none},
      {"a state behind white space",
       {row("10001", "A", "NY"), {"10002", "B", "\tNJ", "\tNJ"}},
       none},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("x.qvx");
    testing::writeBytes(path, kOldContents);
    TestSource source(c.rows);
    c.adjust(source);
    EXPECT_EQ(create(source, path), CreateFailed) << c.name;
    EXPECT_EQ(testing::readBytes(path), kOldContents) << c.name;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.qvx"}) << c.name;
  }
}

TEST(IndexRun, NullArgumentsAreRefused) {
  TempDir dir;
  TestSource source(fiveRows());
  IndexCreator creator;
  const std::string path = dir.file("x.qvx");
  EXPECT_EQ(creator.CreateIndex(nullptr, &kDate, path.c_str(), nullptr, nullptr), CreateFailed);
  EXPECT_EQ(creator.CreateIndex(&source, nullptr, path.c_str(), nullptr, nullptr), CreateFailed);
  EXPECT_EQ(creator.CreateIndex(&source, &kDate, nullptr, nullptr, nullptr), CreateFailed);
  EXPECT_EQ(source.countCalls, 0);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(IndexRun, EveryFailingFileOperationKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.file("x.qvx");
  FailingOpener counting;
  TestSource reference(fiveRows());
  ASSERT_EQ(create(reference, path, nullptr, nullptr, counting), CreateOk);
  const std::vector<std::uint8_t> complete = testing::readBytes(path);
  ASSERT_GT(counting.operations, 10u);
  for (std::uint32_t at = 1; at <= counting.operations; ++at) {
    testing::writeBytes(path, kOldContents);
    FailingOpener opener(at);
    TestSource source(fiveRows());
    EXPECT_EQ(create(source, path, nullptr, nullptr, opener), CreateFileError) << at;
    EXPECT_EQ(testing::readBytes(path), kOldContents) << at;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.qvx"}) << at;
  }
  // And with nothing failing, the same bytes again.
  FailingOpener opener;
  TestSource source(fiveRows());
  ASSERT_EQ(create(source, path, nullptr, nullptr, opener), CreateOk);
  EXPECT_EQ(testing::readBytes(path), complete);
}

std::string upperCased(std::string text) {
  for (char& c : text) c = upperAscii(c);
  return text;
}

TEST(IndexRun, BundledDataBuildsTheSameBytesTwice) {
  const std::vector<SourceRow> rows =
      testing::readZipCsv(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv");
  ASSERT_EQ(rows.size(), 42555u);
  TempDir dir;
  TestSource first(rows), second(rows);
  ASSERT_EQ(create(first, dir.file("a.qvx")), CreateOk);
  ASSERT_EQ(create(second, dir.file("b.qvx")), CreateOk);
  ReadBack file(dir.file("a.qvx"));
  EXPECT_EQ(file.bytes, testing::readBytes(dir.file("b.qvx")));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, to compare files across builds
  for (std::uint8_t byte : file.bytes) hash = (hash ^ byte) * 1099511628211ull;
  // The bytes this data has always given: work on the builder's speed must
  // not change one of them (the runs of ZIP numbers follow the sort sequence).
  // The time of the build is measured by the benchmark (bench/), not here.
  EXPECT_EQ(file.bytes.size(), 2109690u);
  EXPECT_EQ(hash, 0x7c2f4965343e726bull);

  // Every ZIP record leads to its own city and state.
  EXPECT_EQ(file.header.zipTableCount, 42555u);
  EXPECT_EQ(file.header.stateTableCount, 62u);
  std::map<std::uint32_t, const SourceRow*> byZip;
  for (const SourceRow& r : rows) byZip[std::stoul(r.zip)] = &r;
  for (const auto& zip : file.tables.zips) {
    const SourceRow& r = *byZip.at(zip.zip);
    ASSERT_LT(zip.cityIndex, file.tables.cities.size());
    ASSERT_EQ(file.expand(file.tables.cities[zip.cityIndex].key),
              upperCased(NormaliseName(r.city.c_str())) + "/" + r.cityState)
        << r.zip;
    ASSERT_EQ(file.tables.states.at(zip.stateIndex).code, r.zipState) << r.zip;
  }
}

}  // namespace
}  // namespace qvx::internal
