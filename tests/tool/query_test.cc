// The lookups of the qvx tool on a small index: text and JSON answers, the
// exit statuses and the messages that name the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sample_data.h"
#include "tool_runner.h"

namespace qvxtest {
namespace {

// The tests of this fixture share one index, built once from kSampleCsv before the first of them
// runs. They only read it, so they can run in any order; a test that rewrote sample.qvx would
// change the answers of the others.
class Query : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    writeFile(dir_->file("in.csv"), kSampleCsv);
    // The fixed date is what the info test later expects as the data date. A failed build is
    // reported here with the tool's own message, before it can show up as wrong answers to
    // lookups.
    const ToolResult built =
        runTool({"build", dir_->file("in.csv"), index(), "--date", kSampleDate});
    ASSERT_EQ(built.status, 0) << built.err;
  }
  // Runs once after the last test of the fixture. From here on index() and query() must not be
  // called, since both go through dir_.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string index() { return dir_->file("sample.qvx"); }

  // The vector is taken by value, so the caller's case stays as written. The option goes last:
  // {"zip", "1101"} runs as `qvx zip 1101 --index DIR/sample.qvx`, and the index in use never
  // depends on the environment or the default.
  static ToolResult query(std::vector<std::string> args) {
    args.push_back("--index");
    args.push_back(index());
    return runTool(args);
  }

  // Static because the suite's set-up and tear-down run without a test object. It owns the
  // directory and is null outside the span between those two calls.
  static TempDir* dir_;
};

TempDir* Query::dir_ = nullptr;

// Splits at newlines and drops them. "90210\n90211\n" gives two lines, not three, and empty text
// gives none, which is how a case states that nothing was printed. A missing newline at the very
// end goes unnoticed.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One table of invocations as a person types them: the exit status, the
// lines of standard output and what standard error must hold (every message
// starts with "qvx: " and names the library's code behind it).
TEST_F(Query, TextAnswersAndExitStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;  // standard output
    // Looked for directly behind "qvx: ", so it must be the start of a message, though it may stop
    // before the message ends.
    std::string message;             // part of standard error, after "qvx: "; "" for none
  };
  // Status 0 means an answer, 1 a readable query without one, 2 a query that cannot be read. So
  // "XX", two letters, gives 1 where "CAL" gives 2. A note about added zeros leaves the status
  // alone: 1101 is answered with 0, while 9021 becomes 09021, is not in the sample and gives 1.
  // 4295057506 equals 2^32 + 90210, so a reader that let the number wrap at 32 bits would wrongly
  // answer BEVERLY HILLS. Multi-word names are split both ways, and in "New York New York" the
  // state takes the last two words.
  const Case cases[] = {
      {{"zip", "90210"}, 0, {"BEVERLY HILLS, CA"}, ""},
      {{"zip", "01101"}, 0, {"SPRINGFIELD, MA"}, ""},
      // Every ZIP text the library reads, and a note when zeros were added.
      {{"zip", "90210-1234"}, 0, {"BEVERLY HILLS, CA"}, ""},
      {{"zip", "90210 1234"}, 0, {"BEVERLY HILLS, CA"}, ""},
      {{"zip", "90210", "1234"}, 0, {"BEVERLY HILLS, CA"}, ""},
      {{"zip", "902101234"}, 0, {"BEVERLY HILLS, CA"}, ""},
      {{"zip", " 90210 "}, 0, {"BEVERLY HILLS, CA"}, ""},
      {{"zip", "1101"}, 0, {"SPRINGFIELD, MA"}, "read 1101 as 01101"},
      {{"zip", "4101-0001"}, 0, {"PORTLAND, ME"}, "read 4101 as 04101"},
      {{"zip", "90299"}, 1, {}, "90299: ZIP code not found (result 105)"},
      {{"zip", "9021"}, 1, {}, "read 9021 as 09021"},
      {{"zip", "4295057506"}, 2, {}, "'4295057506': not a ZIP code"},
      {{"zip", "ABCDE"},
       2,
       {},
       "'ABCDE': not a ZIP code: up to five digits, ZIP+4 or nine digits "
       "expected (result 103)"},
      // City and state, quoted or not; the echo is canonical.
      {{"city", "Beverly Hills", "CA"}, 0, {"90210", "90211"}, ""},
      {{"city", "Beverly", "Hills", "CA"}, 0, {"90210", "90211"}, ""},
      {{"city", "beverly hills", "ca"}, 0, {"90210", "90211"}, ""},
      {{"city", "Beverly Hills", "California"}, 0, {"90210", "90211"}, ""},
      {{"city", "New", "York", "New", "York"}, 0, {"10001"}, ""},
      {{"city", "Beverly Hills", "NY"},
       1,
       {},
       "BEVERLY HILLS, NY: no ZIP codes found for the city in that state (result 107)"},
      {{"city", "Beverly Hills", "CAL"}, 2, {}, "BEVERLY HILLS, CAL: not a state"},
      {{"city", "Beverly Hills#", "CA"},
       1,
       {},
       "BEVERLY HILLS#, CA: no ZIP codes found for the city in that state (result 107)"},
      {{"state", "CA"}, 0, {"90210", "90211"}, ""},
      {{"state", "New", "York"}, 0, {"10001"}, ""},
      {{"state", "tx"}, 1, {}, "TX: no ZIP codes found for the state (result 106)"},
      {{"state", "New York City"}, 2, {}, "NEW YORK CITY: not a state"},
      {{"state", "new  york"}, 0, {"10001"}, ""},
      // Two letters that are no state's code are said to be just that.
      {{"state", "XX"}, 1, {}, "no state has the code 'XX' (result 106)"},
      {{"cities", "xx"}, 1, {}, "no state has the code 'XX' (result 104)"},
      {{"cities", "IL"}, 0, {"SPRINGFIELD"}, ""},
      {{"cities", "New York"}, 0, {"NEW YORK"}, ""},
      {{"cities", "TX"}, 1, {}, "TX: no cities found for the state (result 104)"},
      {{"cities", "ILL"}, 2, {}, "ILL: not a state"},
      {{"states-of", "Springfield"}, 0, {"IL", "MA"}, ""},
      {{"states-of", "PORTLAND"}, 0, {"ME", "OR"}, ""},
      {{"states-of", "Beverly", "Hills"}, 0, {"CA"}, ""},
      {{"states-of", "Nowhere"}, 1, {}, "NOWHERE: no state has a city of that name (result 109)"},
      {{"states"}, 0, {"CA", "IL", "MA", "ME", "NY", "OR"}, ""},
      {{"state-name", "ny"}, 0, {"NEW YORK"}, ""},
      {{"state-name", "ZZ"}, 1, {}, "no state has the code 'ZZ'"},
      {{"state-code", "new york"}, 0, {"NY"}, ""},
      {{"state-code", "New", "York"}, 0, {"NY"}, ""},
      // The state texts `qvx state` reads, read the same way.
      {{"state-code", "new  york"}, 0, {"NY"}, ""},
      {{"state-code", " NEW YORK "}, 0, {"NY"}, ""},
      {{"state-code", "Atlantis"}, 1, {}, "no state has the name 'Atlantis'"},
      // --json before the subcommand as well as after it.
      {{"--json", "states-of", "Portland"},
       0,
       {"{", "  \"city\": \"PORTLAND\",", "  \"found\": true,", "  \"states\": [", "    \"ME\",",
        "    \"OR\"", "  ]", "}"},
       ""},
  };
  for (const Case& c : cases) {
    // The brackets keep the word boundaries visible in a failure: [ 90210 ] and [90210] are
    // different cases, as are [New York] and [New] [York].
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    SCOPED_TRACE(shown);
    const ToolResult result = query(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(linesOf(result.out), c.lines);
    // Without an expected message standard error must be entirely empty, so an unwanted note fails
    // the case. With one, further messages may stand beside it, as for 9021, where a note about
    // the added zero accompanies the failed lookup.
    if (c.message.empty())
      EXPECT_EQ(result.err, "");
    else
      EXPECT_NE(result.err.find("qvx: " + c.message), std::string::npos) << result.err;
    // rfind with position 0 can match only at the start, so this is a prefix test. It also covers
    // the messages that the case does not name.
    for (const std::string& line : linesOf(result.err))
      EXPECT_EQ(line.rfind("qvx: ", 0), 0u) << line;
  }
}

TEST_F(Query, JsonAnswers) {
  using nlohmann::json;
  struct Case {
    std::vector<std::string> args;
    int status;
    // In a braced json value, a list made up of pairs that begin with a string becomes an object
    // and other lists become arrays. So {"zips", {"10001"}} inside the outer list is a key with an
    // array of one string.
    json expected;
  };
  // The answers echo the query in canonical form: 1101 comes back as "01101" and Texas as "TX". A
  // failed lookup still prints an object, with found false and a reason, even at status 2. The
  // code lookups that go through the state names carry no result number, so ZZ expects only the
  // reason.
  const Case cases[] = {
      {{"zip", "90210"},
       0,
       {{"zip", "90210"}, {"found", true}, {"city", "BEVERLY HILLS"}, {"state", "CA"}}},
      {{"zip", "1101"},
       0,
       {{"zip", "01101"}, {"found", true}, {"city", "SPRINGFIELD"}, {"state", "MA"}}},
      {{"zip", "99999"},
       1,
       {{"zip", "99999"}, {"found", false}, {"reason", "ZIP code not found"}, {"result", 105}}},
      {{"zip", "9x"},
       2,
       {{"zip", "9x"},
        {"found", false},
        {"reason", "not a ZIP code: up to five digits, ZIP+4 or nine digits expected"},
        {"result", 103}}},
      {{"city", "Beverly Hills", "ca"},
       0,
       {{"city", "BEVERLY HILLS"}, {"state", "CA"}, {"found", true}, {"zips", {"90210", "90211"}}}},
      {{"city", "beverly  hills", "california"},
       0,
       {{"city", "BEVERLY HILLS"}, {"state", "CA"}, {"found", true}, {"zips", {"90210", "90211"}}}},
      {{"city", "Nowhere", "CA"},
       1,
       {{"city", "NOWHERE"},
        {"state", "CA"},
        {"found", false},
        {"reason", "no ZIP codes found for the city in that state"},
        {"result", 107}}},
      {{"state", "NY"}, 0, {{"state", "NY"}, {"found", true}, {"zips", {"10001"}}}},
      {{"state", "Texas"},
       1,
       {{"state", "TX"},
        {"found", false},
        {"reason", "no ZIP codes found for the state"},
        {"result", 106}}},
      {{"cities", "MA"}, 0, {{"state", "MA"}, {"found", true}, {"cities", {"SPRINGFIELD"}}}},
      {{"states-of", "Springfield"},
       0,
       {{"city", "SPRINGFIELD"}, {"found", true}, {"states", {"IL", "MA"}}}},
      {{"states"}, 0, {{"found", true}, {"states", {"CA", "IL", "MA", "ME", "NY", "OR"}}}},
      {{"state-name", "ny"}, 0, {{"code", "NY"}, {"found", true}, {"name", "NEW YORK"}}},
      {{"state-name", "ZZ"},
       1,
       {{"code", "ZZ"}, {"found", false}, {"reason", "no state has the code 'ZZ'"}}},
      {{"state-code", "New York"}, 0, {{"name", "NEW YORK"}, {"found", true}, {"code", "NY"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    std::vector<std::string> args = c.args;
    // Here the flag follows the command's words; the text table above has the case with the flag
    // in front.
    args.push_back("--json");
    const ToolResult result = query(args);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Comparing parsed values ignores spacing and the order of keys, but a missing or an extra key
    // fails, and so does a number given as a string. The parse throws if standard output holds
    // anything besides the one JSON value.
    EXPECT_EQ(json::parse(result.out), c.expected) << result.out;
  }
}

// Checks the reported counts against the sample and then the reported sizes against the real file,
// so a table that info left out or miscounted would break the sum.
TEST_F(Query, InfoAddsUpToTheFile) {
  const ToolResult text = query({"info"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("data date       2024-03-01\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("zip table       7 records of 7 bytes\n"), std::string::npos);

  const ToolResult result = query({"info", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json info = nlohmann::json::parse(result.out);
  EXPECT_EQ(info["data_date"], kSampleDate);
  EXPECT_EQ(info["index"], index());
  const nlohmann::json& tables = info["tables"];
  // The three tables with one record per ZIP code have 7. The sample has 6 states and also 6 pairs
  // of city and state, because Springfield and Portland count twice and Beverly Hills once.
  EXPECT_EQ(tables["zip_table"], 7);
  EXPECT_EQ(tables["zips_by_city"], 7);
  EXPECT_EQ(tables["zips_by_state"], 7);
  EXPECT_EQ(tables["state_table"], 6);
  EXPECT_EQ(tables["city_table"], 6);  // one per city and state
  EXPECT_EQ(tables["city_key_table"], 6);

  // The word struct is needed because stat is also the name of the function called on the next
  // line.
  struct stat status {};
  ASSERT_EQ(stat(index().c_str(), &status), 0);
  EXPECT_EQ(info["file_size"], static_cast<std::uint64_t>(status.st_size));
  // The regions lie end to end: header, model, two directories, six tables.
  const std::uint64_t model = info["model_size"];
  // The sum below takes the model's size from info itself, so a size of zero has to be ruled out
  // separately.
  EXPECT_GT(model, 0u);
  // Each factor is the record size of that table in bytes. For the sample this is 49 + 162 + 60 +
  // 28 + 28 + 132 = 459.
  const std::uint64_t tablesSize = 7 * tables["zip_table"].get<std::uint64_t>() +
                                   27 * tables["city_table"].get<std::uint64_t>() +
                                   10 * tables["state_table"].get<std::uint64_t>() +
                                   4 * tables["zips_by_city"].get<std::uint64_t>() +
                                   4 * tables["zips_by_state"].get<std::uint64_t>() +
                                   22 * tables["city_key_table"].get<std::uint64_t>();
  // With the 100-byte header and two directories of 1024 bytes the file must be exactly 2607 bytes
  // longer than the model. A change of the file layout has to be carried over to these numbers.
  EXPECT_EQ(100 + model + 2 * 1024 + tablesSize, static_cast<std::uint64_t>(status.st_size));
}

// Each file fails at a different stage: finding it, its type, its length, its content. The 3-byte
// file is shorter than the header, while the CSV text, at 157 bytes, is long enough for one and is
// refused for what it holds.
TEST(QueryFiles, FilesThatCannotBeOpenedAreNamedWithTheCause) {
  TempDir dir;
  writeFile(dir.file("short.qvx"), "QVM");
  writeFile(dir.file("table.csv"), kSampleCsv);
  // Opening a FIFO for reading normally blocks until a writer comes, and the runner waits without
  // a time limit. A tool that opened the file before looking at its type would hang this test.
  ASSERT_EQ(mkfifo((dir.file("fifo.qvx")).c_str(), 0600), 0);  // no writer ever comes
  ASSERT_EQ(mkdir((dir.file("folder.qvx")).c_str(), 0700), 0);
  struct Case {
    std::string index;
    std::string message;
  };
  const Case cases[] = {
      {dir.file("absent.qvx"), "cannot open index " + dir.file("absent.qvx") +
                                   " (No such file or directory): the file cannot be found, read "
                                   "or written (result -4)"},
      {dir.file("short.qvx"), "the file ends inside the index header (result 111)"},
      {dir.file("table.csv"), "not an index file (result 112)"},
      {dir.file("fifo.qvx"), "cannot open index " + dir.file("fifo.qvx") +
                                 " (is a FIFO, not a regular file): the file cannot be found, read "
                                 "or written (result -4)"},
      {dir.file("folder.qvx"), "(is a directory, not a regular file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A lookup and info must report an unusable index alike. The status is 2 and not 1, so that a
    // script can tell a broken index from a ZIP code that was not found.
    for (const char* command : {"zip", "info"}) {
      std::vector<std::string> args = {command};
      if (args[0] == "zip") args.push_back("90210");
      args.insert(args.end(), {"--index", c.index});
      const ToolResult result = runTool(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
  }
}

TEST(QueryUsage, UsageErrorsExitWithTwoAndHelpWithZero) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of standard error
  };
  // The case with x.qvx names a file this test never creates, and still expects the complaint
  // about the command: the command is checked before the index is opened. The newline after
  // 'frobnicate' matters, as it shows that no suggestion follows when no command is close.
  const Case cases[] = {
      {{}, "Usage:"},  // qvx alone prints the help
      {{"--json"}, "Usage:"},
      {{"zipp", "90210"}, "qvx: unknown command 'zipp'; did you mean 'zip'?"},
      {{"--index", "x.qvx", "states-off"},
       "qvx: unknown command 'states-off'; did you mean 'states-of'?"},
      {{"staets"}, "qvx: unknown command 'staets'; did you mean 'states'?"},
      {{"frobnicate"}, "qvx: unknown command 'frobnicate'\n"},
      {{"zip"}, "qvx: ZIP"},
      {{"city"}, "qvx: CITY STATE is required"},
      {{"zip", "90210", "1234", "5678"}, "qvx: "},
      {{"zip", "90210", "--colour"}, "qvx: "},
      {{"states", "CA"}, "qvx: "},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    SCOPED_TRACE(shown);
    const ToolResult result = runTool(c.args);
    EXPECT_EQ(result.status, 2);
    // Help printed because of a wrong call goes to standard error, leaving standard output empty
    // for whoever reads the answers. Help that was asked for, below, goes to standard output with
    // status 0.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  const ToolResult help = runTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("states-of"), std::string::npos);
}

}  // namespace
}  // namespace qvxtest
