// Whole runs of the index creator through its host-facing object, on the
// real file system: result codes, progress, cancellation, refused sources,
// failing file operations, and what each leaves on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "boundary/index_creator.h"
#include "codec/name_codec.h"
#include "common/ascii.h"
#include "common/normalize_name.h"
#include "failing_opener.h"
#include "five_rows.h"
#include "host_doubles.h"
#include "storage/index_header.h"
#include "storage/memory_stream.h"
#include "stored_index.h"
#include "support/record_source.h"
#include "support/source_row.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

using testing::CancelAt;
using testing::FailingOpener;
using testing::fiveRows;
using testing::RecordingSink;
using testing::RecordSource;
using testing::row;
using testing::SourceRow;
using testing::StoredIndex;
using testing::TempDir;

constexpr DataDate kDate = {1, 7, 2005};
const std::vector<std::uint8_t> kOldContents = {'o', 'l', 'd'};

std::int32_t create(RecordSource& source, const std::string& path, CancelFlag* cancel = nullptr,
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
  RecordSource source({row("62701", "Springfield", "IL")});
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
  RecordSource source({});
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
    RecordSource source(fiveRows());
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
    RecordSource source(fiveRows());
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
  RecordSource source(fiveRows());
  EXPECT_EQ(create(source, dir.file("missing/x.qvx")), CreateFileError);
  EXPECT_EQ(source.scanCalls, 6);
  EXPECT_EQ(source.loadCalls, 0);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(IndexRun, UntidyTextsGiveTheSameFileAsCleanOnes) {
  TempDir dir;
  RecordSource clean({row("95101", "SAN JOSE", "CA"),
                      row("63101", "ST LOUIS", "MO"),
                      {"07001", "AVENEL", "NY", "NJ"},
                      row("07002", "BAYONNE", "NJ")});
  RecordSource untidy({row("95101", "  san   Jose ", "ca"),
                       row("63101", "St  Louis", "mO"),
                       {"07001", " AVENEL\t", "ny", "nj"},
                       row("07002", "Bayonne  ", "Nj")});
  ASSERT_EQ(create(clean, dir.file("clean.qvx")), CreateOk);
  ASSERT_EQ(create(untidy, dir.file("untidy.qvx")), CreateOk);
  EXPECT_EQ(testing::readBytes(dir.file("clean.qvx")), testing::readBytes(dir.file("untidy.qvx")));
}

TEST(IndexRun, TwoRecordsOfOneCityShareOneCityRecord) {
  TempDir dir;
  const std::string path = dir.file("x.qvx");
  RecordSource source({row("10002", "NEW YORK", "NY"), row("10001", "NEW YORK", "NY")});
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
  RecordSource a(fiveRows()), b(fiveRows());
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
    void (*adjust)(RecordSource&);
    // The last progress report names what is refused and why.
    const char* said;
  };
  const auto none = [](RecordSource&) {};
  const Case cases[] = {
      {"more than 65535 records", fiveRows(), [](RecordSource& s) { s.reportedCount = 65536; },
       "refused source: 65536 records; an index holds at most 65535"},
      {"a ZIP number above 99999",
       {row("10001", "A", "NY"), row("100000", "B", "NY")},
       none,
       "refused record 2 (ZIP code \"100000\", city \"B\", state \"NY\"): the ZIP code is not "
       "five ASCII digits"},
      {"a ZIP code of letters", {row("abcde", "A", "NY")}, none, "not five ASCII digits"},
      {"an empty ZIP code", {row("", "A", "NY")}, none, "not five ASCII digits"},
      {"a ZIP code beyond 32 bits", {row("4294967296", "A", "NY")}, none, "not five ASCII digits"},
      {"a ZIP code of four digits", {row("0501", "A", "NY")}, none, "not five ASCII digits"},
      {"a ZIP code behind a space", {row(" 10001", "A", "NY")}, none, "not five ASCII digits"},
      {"a ZIP code twice",
       {row("00501", "A", "NY"), row("00501", "B", "NY")},
       none,
       "refused record 2 (ZIP code \"00501\", city \"B\", state \"NY\"): the ZIP code occurs "
       "twice"},
      {"a city without letters",
       {row("10001", "A", "NY"), row("10002", " \t ", "NY")},
       none,
       "refused record 2 (ZIP code (null), city \" \\x09 \", state \"NY\"): the city is empty"},
      {"a city with a control byte",
       {row("10001", "BEVERLY\x01HILLS", "CA")},
       none,
       "city \"BEVERLY\\x01HILLS\", state \"CA\"): the city holds a control byte"},
      {"a city with an inner tab",
       {row("10001", "BEVERLY\tHILLS", "CA")},
       none,
       "the city holds a control byte"},
      {"a city with a line feed",
       {row("10001", "BEVERLY\nHILLS", "CA")},
       none,
       "the city holds a control byte"},
      {"a city with DEL",
       {row("10001", "BEVERLY\x7F", "CA")},
       none,
       "the city holds a control byte"},
      {"a ZSTATE that is no CSTATE",
       {row("10001", "A", "NY"), {"10002", "B", "NY", "ZZ"}},
       none,
       "refused record 2 (ZIP code \"10002\", city \"B\", state \"NY\"): the ZIP code's own "
       "state \"ZZ\" is the state of no city"},
      {"a ZSTATE of control bytes",
       {{"10001", "A", "NY", "\x01\xFF"}},
       none,
       "the ZIP code's own state \"\\x01\\xFF\" is not two ASCII letters"},
      {"a key longer than 22 coded bytes",
       {row("10001", "A", "NY"), row("10002", longCity.c_str(), "NY")},
       none,
       "refused record 2 (ZIP code \"10002\", city \"QUICK BROWN FOX JUMPS OVER THE L...\", "
       "state \"NY\"): the city and state take more than the 22 bytes of a coded key"},
      {"257 states", manyStates, none,
       "refused record 257 (ZIP code (null), city \"CITY\", "
       "state \"JW\"): more than 256 states"},
      {"more records than the count", fiveRows(), [](RecordSource& s) { s.reportedCount = 4; },
       "refused source: more records than RecordCount in the first pass"},
      {"fewer records than the count", fiveRows(), [](RecordSource& s) { s.reportedCount = 6; },
       "refused source: fewer records than RecordCount in the first pass"},
      {"a second pass that ends early", fiveRows(), [](RecordSource& s) { s.loadOnly = 4; },
       "refused source: fewer records than RecordCount in the second pass"},
      {"a null text", fiveRows(), [](RecordSource& s) { s.nullTexts = true; },
       "refused record 1 (ZIP code \"10001\", city \"NEW YORK\", state \"NY\"): a text is "
       "missing (null)"},
      {"a one-letter state",
       {row("10001", "A", "NY"), {"10002", "B", "P", "P"}},
       none,
       "refused record 2 (ZIP code (null), city \"B\", state \"P\"): the state is not two ASCII "
       "letters"},
      {"a state behind white space",
       {row("10001", "A", "NY"), {"10002", "B", "\tNJ", "\tNJ"}},
       none,
       "state \"\\x09NJ\"): the state is not two ASCII letters"},
      {"a state of three letters",
       {row("10001", "A", "NYC")},
       none,
       "the state is not two ASCII letters"},
      {"a state of control bytes",
       {row("10001", "A", "\x01\xFF")},
       none,
       "the state is not two ASCII letters"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("x.qvx");
    testing::writeBytes(path, kOldContents);
    RecordSource source(c.rows);
    c.adjust(source);
    RecordingSink sink;
    EXPECT_EQ(create(source, path, nullptr, &sink), CreateFailed) << c.name;
    ASSERT_FALSE(sink.reports.empty()) << c.name;
    EXPECT_EQ(sink.reports.back().text.rfind(kRefusedPrefix, 0), 0u) << c.name;
    EXPECT_NE(sink.reports.back().text.find(c.said), std::string::npos)
        << c.name << ": " << sink.reports.back().text;
    EXPECT_EQ(testing::readBytes(path), kOldContents) << c.name;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.qvx"}) << c.name;
  }
}

TEST(IndexRun, RefusesDatesThatAreNoCalendarDay) {
  const DataDate refused[] = {{255, 255, 65535}, {29, 2, 2023}, {31, 4, 2024}, {1, 1, 0},
                              {0, 1, 2000},      {1, 13, 2000}, {1, 1, 10000}};
  for (const DataDate& date : refused) {
    TempDir dir;
    RecordSource source(fiveRows());
    RecordingSink sink;
    IndexCreator creator(fileSystem());
    EXPECT_EQ(creator.CreateIndex(&source, &date, dir.file("x.qvx").c_str(), nullptr, &sink),
              CreateFailed)
        << date.year << "-" << int(date.month) << "-" << int(date.day);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].text.rfind("refused date: ", 0), 0u) << sink.reports[0].text;
    EXPECT_TRUE(dir.entries().empty());
  }
  for (const DataDate& date : {DataDate{29, 2, 2024}, DataDate{31, 12, 9999}, DataDate{1, 1, 1}}) {
    TempDir dir;
    RecordSource source(fiveRows());
    IndexCreator creator(fileSystem());
    EXPECT_EQ(creator.CreateIndex(&source, &date, dir.file("x.qvx").c_str(), nullptr, nullptr),
              CreateOk);
  }
}

// Bytes from 0x80 on are neither refused nor changed; only a to z are
// upper-cased.
TEST(IndexRun, BytesBeyondAsciiAreStoredAsTheyAre) {
  TempDir dir;
  const std::string path = dir.file("x.qvx");
  RecordSource source({row("80331", "M\xfcnchen", "by"), row("10001", "S\xC3\xA3o Paulo", "SP")});
  ASSERT_EQ(create(source, path), CreateOk);
  ReadBack file(path);
  std::vector<std::string> cities;
  for (const auto& city : file.tables.cities) cities.push_back(file.expand(city.key));
  std::sort(cities.begin(), cities.end());
  EXPECT_EQ(cities, (std::vector<std::string>{"M\xfcNCHEN/BY", "S\xC3\xA3O PAULO/SP"}));
}

// While a build runs its file has no name, so a build killed at any moment
// leaves nothing beside its output.
TEST(IndexRun, TheFileBeingWrittenHasNoName) {
  TempDir dir;
  const std::string path = dir.file("x.qvx");
  testing::writeBytes(path, kOldContents);
  class Watcher : public ProgressSink {
   public:
    explicit Watcher(const TempDir& dir) : dir_(dir) {}
    int Report(const ProgressInfo*, std::int32_t) override {
      if (dir_.entries() != std::vector<std::string>{"x.qvx"}) ++strays;
      ++reports;
      return 0;
    }
    const TempDir& dir_;
    int strays = 0, reports = 0;
  } watcher(dir);
  RecordSource source(fiveRows());
  ASSERT_EQ(create(source, path, nullptr, &watcher), CreateOk);
  EXPECT_GT(watcher.reports, 10);
  EXPECT_EQ(watcher.strays, 0);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.qvx"});
  EXPECT_NE(testing::readBytes(path), kOldContents);
}

// A build writes through a symbolic link to its target (the link stays),
// and refuses an output that exists and is not a regular file, leaving it
// as it was.
TEST(IndexRun, OutputsThatAreLinksOrNotRegularFiles) {
  {
    TempDir dir;
    testing::writeBytes(dir.file("real.qvx"), kOldContents);
    ASSERT_EQ(::symlink("real.qvx", dir.file("link.qvx").c_str()), 0);
    ASSERT_EQ(::symlink("link.qvx", dir.file("chain.qvx").c_str()), 0);
    ASSERT_EQ(::symlink("later.qvx", dir.file("dangling.qvx").c_str()), 0);
    for (const char* name : {"chain.qvx", "dangling.qvx"}) {
      RecordSource source(fiveRows());
      ASSERT_EQ(create(source, dir.file(name)), CreateOk) << name;
    }
    struct stat status {};
    for (const char* name : {"link.qvx", "chain.qvx", "dangling.qvx"}) {
      ASSERT_EQ(::lstat(dir.file(name).c_str(), &status), 0);
      EXPECT_TRUE(S_ISLNK(status.st_mode)) << name;
    }
    EXPECT_EQ(ReadBack(dir.file("real.qvx")).status, HeaderValid);
    EXPECT_EQ(ReadBack(dir.file("later.qvx")).status, HeaderValid);
    EXPECT_EQ(dir.entries().size(), 5u);
  }
  {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("fifo", dir.file("link-to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    for (const char* name : {"fifo", "folder", "link-to-fifo", "loop"}) {
      RecordSource source(fiveRows());
      EXPECT_EQ(create(source, dir.file(name)), CreateFileError) << name;
    }
    struct stat status {};
    ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(::lstat(dir.file("folder").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    ASSERT_EQ(::lstat(dir.file("link-to-fifo").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    std::vector<std::string> entries = dir.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"fifo", "folder", "link-to-fifo", "loop"}));
  }
}

// Named files that builds of ended processes left beside the output go
// with the next build; those of a running process stay.
TEST(IndexRun, StaleTemporaryFilesOfEndedProcessesAreRemoved) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string ended = "x.qvx.tmp-" + std::to_string(child) + "-0";
  const std::string running = "x.qvx.tmp-" + std::to_string(::getppid()) + "-3";
  for (const std::string& name : {ended, running, std::string("x.qvx.tmp-notes"),
                                  std::string("y.qvx.tmp-") + std::to_string(child) + "-0"}) {
    testing::writeBytes(dir.file(name), kOldContents);
  }
  RecordSource source(fiveRows());
  ASSERT_EQ(create(source, dir.file("x.qvx")), CreateOk);
  std::vector<std::string> entries = dir.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"x.qvx", running, "x.qvx.tmp-notes",
                                               "y.qvx.tmp-" + std::to_string(child) + "-0"}));
}

TEST(IndexRun, NullArgumentsAreRefused) {
  TempDir dir;
  RecordSource source(fiveRows());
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
  RecordSource reference(fiveRows());
  ASSERT_EQ(create(reference, path, nullptr, nullptr, counting), CreateOk);
  const std::vector<std::uint8_t> complete = testing::readBytes(path);
  ASSERT_GT(counting.operations, 10u);
  for (std::uint32_t at = 1; at <= counting.operations; ++at) {
    testing::writeBytes(path, kOldContents);
    FailingOpener opener(at);
    RecordSource source(fiveRows());
    EXPECT_EQ(create(source, path, nullptr, nullptr, opener), CreateFileError) << at;
    EXPECT_EQ(testing::readBytes(path), kOldContents) << at;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"x.qvx"}) << at;
  }
  // And with nothing failing, the same bytes again.
  FailingOpener opener;
  RecordSource source(fiveRows());
  ASSERT_EQ(create(source, path, nullptr, nullptr, opener), CreateOk);
  EXPECT_EQ(testing::readBytes(path), complete);
}

std::string upperCased(std::string text) {
  for (char& c : text) c = upperAscii(c);
  return text;
}

TEST(IndexRun, PinnedDataBuildsTheSameBytesTwice) {
  const std::vector<SourceRow> rows = testing::readPinnedData();
  ASSERT_EQ(rows.size(), 42555u);
  TempDir dir;
  RecordSource first(rows), second(rows);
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
              upperCased(normalizeName(r.city.c_str())) + "/" + r.cityState)
        << r.zip;
    ASSERT_EQ(file.tables.states.at(zip.stateIndex).code, r.zipState) << r.zip;
  }
}

}  // namespace
}  // namespace qvx::internal
