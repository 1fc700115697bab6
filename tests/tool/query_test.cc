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

class Query : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    writeFile(*dir_ / "in.csv", kSampleCsv);
    const ToolResult built = runTool({"build", *dir_ / "in.csv", index(), "--date", kSampleDate});
    ASSERT_EQ(built.status, 0) << built.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string index() { return *dir_ / "sample.qvx"; }

  static ToolResult query(std::vector<std::string> args) {
    args.push_back("--index");
    args.push_back(index());
    return runTool(args);
  }

  static TempDir* dir_;
};

TempDir* Query::dir_ = nullptr;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(Query, TextAnswersAndExitStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;  // standard output
    std::string message;             // part of standard error
  };
  const Case cases[] = {
      {{"zip", "90210"}, 0, {"BEVERLY HILLS, CA"}, ""},
      {{"zip", "01101"}, 0, {"SPRINGFIELD, MA"}, ""},
      {{"zip", "90299"}, 1, {}, "90299: ZIP code not found (result 105)"},
      {{"zip", "9021"}, 2, {}, "invalid ZIP code: '9021' is not five digits"},
      {{"zip", "ABCDE"}, 2, {}, "invalid ZIP code"},
      {{"city", "Beverly Hills", "CA"}, 0, {"90210", "90211"}, ""},
      {{"city", "beverly hills", "ca"}, 0, {"90210", "90211"}, ""},
      {{"city", "Beverly Hills", "California"}, 0, {"90210", "90211"}, ""},
      {{"city", "Beverly Hills", "NY"},
       1,
       {},
       "Beverly Hills, NY: no ZIP codes found for the city (result 107)"},
      {{"city", "Beverly Hills", "CAL"}, 2, {}, "invalid state code: 'CAL' is neither"},
      {{"state", "CA"}, 0, {"90210", "90211"}, ""},
      {{"state", "tx"}, 1, {}, "TX: no ZIP codes found for the state (result 106)"},
      {{"cities", "IL"}, 0, {"SPRINGFIELD"}, ""},
      {{"cities", "New York"}, 0, {"NEW YORK"}, ""},
      {{"cities", "TX"}, 1, {}, "TX: no cities found for the state (result 104)"},
      {{"states-of", "Springfield"}, 0, {"IL", "MA"}, ""},
      {{"states-of", "PORTLAND"}, 0, {"ME", "OR"}, ""},
      {{"states-of", "Nowhere"}, 1, {}, "Nowhere: no state has a city of that name (result 109)"},
      {{"states"}, 0, {"CA", "IL", "MA", "ME", "NY", "OR"}, ""},
      {{"state-name", "ny"}, 0, {"NEW YORK"}, ""},
      {{"state-name", "ZZ"}, 1, {}, "no state has the code 'ZZ'"},
      {{"state-code", "new york"}, 0, {"NY"}, ""},
      {{"state-code", "Atlantis"}, 1, {}, "no state has the name 'Atlantis'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const ToolResult result = query(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(linesOf(result.out), c.lines);
    if (c.message.empty())
      EXPECT_EQ(result.err, "");
    else
      EXPECT_NE(result.err.find("qvx: " + c.message), std::string::npos) << result.err;
  }
}

TEST_F(Query, JsonAnswers) {
  using nlohmann::json;
  struct Case {
    std::vector<std::string> args;
    json expected;
  };
  const Case cases[] = {
      {{"zip", "90210"}, {{"zip", "90210"}, {"city", "BEVERLY HILLS"}, {"state", "CA"}}},
      {{"city", "Beverly Hills", "ca"},
       {{"city", "Beverly Hills"}, {"state", "CA"}, {"zips", {"90210", "90211"}}}},
      {{"state", "NY"}, {{"state", "NY"}, {"zips", {"10001"}}}},
      {{"cities", "MA"}, {{"state", "MA"}, {"cities", {"SPRINGFIELD"}}}},
      {{"states-of", "Springfield"}, {{"city", "Springfield"}, {"states", {"IL", "MA"}}}},
      {{"states"}, {{"states", {"CA", "IL", "MA", "ME", "NY", "OR"}}}},
      {{"state-name", "NY"}, {{"code", "NY"}, {"name", "NEW YORK"}}},
      {{"state-code", "New York"}, {{"name", "New York"}, {"code", "NY"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const ToolResult result = query(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(json::parse(result.out), c.expected) << result.out;
  }
}

TEST_F(Query, NotFoundInJsonPrintsNothingOnStandardOutput) {
  const ToolResult result = query({"zip", "90299", "--json"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("ZIP code not found"), std::string::npos);
}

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
  EXPECT_EQ(tables["zip_table"], 7);
  EXPECT_EQ(tables["zips_by_city"], 7);
  EXPECT_EQ(tables["zips_by_state"], 7);
  EXPECT_EQ(tables["state_table"], 6);
  EXPECT_EQ(tables["city_table"], 6);  // one per city and state
  EXPECT_EQ(tables["city_key_table"], 6);

  struct stat status {};
  ASSERT_EQ(stat(index().c_str(), &status), 0);
  EXPECT_EQ(info["file_size"], static_cast<std::uint64_t>(status.st_size));
  // The regions lie end to end: header, model, two directories, six tables.
  const std::uint64_t model = info["model_size"];
  EXPECT_GT(model, 0u);
  const std::uint64_t tablesSize = 7 * tables["zip_table"].get<std::uint64_t>() +
                                   27 * tables["city_table"].get<std::uint64_t>() +
                                   10 * tables["state_table"].get<std::uint64_t>() +
                                   4 * tables["zips_by_city"].get<std::uint64_t>() +
                                   4 * tables["zips_by_state"].get<std::uint64_t>() +
                                   22 * tables["city_key_table"].get<std::uint64_t>();
  EXPECT_EQ(100 + model + 2 * 1024 + tablesSize, static_cast<std::uint64_t>(status.st_size));
}

TEST(QueryFiles, FilesThatCannotBeOpenedAreNamedWithTheCause) {
  TempDir dir;
  writeFile(dir / "short.qvx", "QVM");
  writeFile(dir / "table.csv", kSampleCsv);
  ASSERT_EQ(mkfifo((dir / "fifo.qvx").c_str(), 0600), 0);  // no writer ever comes
  ASSERT_EQ(mkdir((dir / "folder.qvx").c_str(), 0700), 0);
  struct Case {
    std::string index;
    std::string message;
  };
  const Case cases[] = {
      {dir / "absent.qvx", "cannot open index " + dir / "absent.qvx" +
                               " (No such file or directory): the file cannot be found, read "
                               "or written (result -4)"},
      {dir / "short.qvx", "the file ends inside the index header (result 111)"},
      {dir / "table.csv", "not an index file (result 112)"},
      {dir / "fifo.qvx", "cannot open index " + dir / "fifo.qvx" +
                             " (is a FIFO, not a regular file): the file cannot be found, read "
                             "or written (result -4)"},
      {dir / "folder.qvx", "(is a directory, not a regular file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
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
  const std::vector<std::vector<std::string>> usageErrors = {
      {}, {"zip"}, {"city", "Beverly Hills"}, {"frobnicate"}, {"zip", "90210", "--colour"},
  };
  for (const auto& args : usageErrors) {
    const ToolResult result = runTool(args);
    EXPECT_EQ(result.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(result.err, "");
  }
  const ToolResult help = runTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("states-of"), std::string::npos);
}

}  // namespace
}  // namespace qvxtest
