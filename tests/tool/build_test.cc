// `qvx build`: the input formats it reads, the faults it reports with their
// lines, the duplicate policies and its exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "sample_data.h"
#include "tool_runner.h"

namespace qvxtest {
namespace {

ToolResult build(const TempDir& dir, const std::string& input, const std::string& output,
                 std::vector<std::string> extra = {"--date", kSampleDate}) {
  std::vector<std::string> args = {"build", dir / input, dir / output};
  args.insert(args.end(), extra.begin(), extra.end());
  return runTool(args);
}

ToolResult zipQuery(const TempDir& dir, const std::string& index, const std::string& zip) {
  return runTool({"zip", zip, "--index", dir / index});
}

TEST(Build, FromCsvReportsItsCountsAndAnswers) {
  TempDir dir;
  writeFile(dir / "in.csv", kSampleCsv);
  const ToolResult built = build(dir, "in.csv", "out.qvx");
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.err.find("read 7 rows, kept 7"), std::string::npos) << built.err;
  // Not a terminal: the progress comes as plain lines, one per message.
  EXPECT_NE(built.err.find("\nScanning data\n"), std::string::npos) << built.err;
  EXPECT_EQ(built.err.find('\r'), std::string::npos);

  const ToolResult answer = zipQuery(dir, "out.qvx", "90210");
  EXPECT_EQ(answer.status, 0) << answer.err;
  EXPECT_EQ(answer.out, "BEVERLY HILLS, CA\n");
}

TEST(Build, TsvWithReorderedColumnsBomAndCrlfGivesTheSameFile) {
  TempDir dir;
  writeFile(dir / "in.csv", kSampleCsv);
  // The same records: columns in another order and letter case, an extra
  // column, a byte-order mark, CRLF line ends, quoted fields and a blank line.
  writeFile(dir / "in.tsv",
            "\xEF\xBB\xBF"
            "State\tnote\tZIP_state\tCity\tZip\r\n"
            "CA\tx\tCA\tBeverly Hills\t90210\r\n"
            "CA\t\"a, b\"\tCA\t\"Beverly Hills\"\t90211\r\n"
            "NY\tx\tNY\tNew York\t10001\r\n"
            "\r\n"
            "IL\tx\t\tSpringfield\t62701\r\n"
            "MA\tx\tMA\tSpringfield\t01101\r\n"
            "OR\tx\tOR\tPortland\t97201\r\n"
            "ME\tx\tME\tPortland\t\"04101\"\r\n");
  ASSERT_EQ(build(dir, "in.csv", "csv.qvx").status, 0);
  const ToolResult built = build(dir, "in.tsv", "tsv.qvx");
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.err.find("read 7 rows, kept 7"), std::string::npos) << built.err;
  EXPECT_EQ(readFile(dir / "tsv.qvx"), readFile(dir / "csv.qvx"));
}

TEST(Build, QuotedFieldsKeepDelimitersAndQuotes) {
  TempDir dir;
  writeFile(dir / "in.csv",
            "zip,city,state\n"
            "27101,\"Winston, \"\"Old\"\" Salem\",NC\n");
  ASSERT_EQ(build(dir, "in.csv", "out.qvx").status, 0);
  EXPECT_EQ(zipQuery(dir, "out.qvx", "27101").out, "WINSTON, \"OLD\" SALEM, NC\n");
}

TEST(Build, ZipStateColumnGivesTheZipItsOwnState) {
  TempDir dir;
  writeFile(dir / "in.csv",
            "zip,city,state,zip_state\n"
            "97201,Portland,OR,OR\n"
            "04101,Portland,ME,OR\n");
  ASSERT_EQ(build(dir, "in.csv", "out.qvx").status, 0);
  EXPECT_EQ(zipQuery(dir, "out.qvx", "04101").out, "PORTLAND, OR\n");
  const ToolResult zips = runTool({"state", "OR", "--index", dir / "out.qvx"});
  EXPECT_EQ(zips.status, 0) << zips.err;
  EXPECT_EQ(zips.out, "04101\n97201\n");
}

TEST(Build, EveryBadRowIsReportedWithItsLine) {
  struct Case {
    const char* name;
    const char* input;
    std::vector<std::string> reports;  // each a whole line of standard error
  };
  const Case cases[] = {
      {"rows",
       "zip,city,state,note\n"
       "90210,Beverly Hills,CA,ok\n"
       "9021,Short Zip,CA,x\n"
       "90212,  ,CA,x\n"
       "90213,Three Letters,CAL,x\n"
       "90214,Two Lines,CA,\"a note\n"
       "on two lines\"\n"
       "90215,Missing State\n"
       "90210,Again,CA,x\n"
       "9021A,Letters,CA,x\n"
       "90216,Digit State,C1,x\n",
       {"in.csv:3: ZIP code '9021' is not five digits", "in.csv:4: empty city",
        "in.csv:5: state 'CAL' is not two letters", "in.csv:8: missing column 'state'",
        "in.csv:9: ZIP code 90210 occurs again (first on line 2)",
        "in.csv:10: ZIP code '9021A' is not five digits",
        "in.csv:11: state 'C1' is not two letters", "in.csv: read 9 rows, kept 2",
        "qvx: 7 problems in "}},
      {"header without city",
       "zip,town,state\n90210,Beverly Hills,CA\n",
       {"in.csv:1: the header names no 'city' column"}},
      {"header with a column twice",
       "zip,city,City,state\n90210,A,B,CA\n",
       {"in.csv:1: the header names the column 'city' twice"}},
      {"empty file", "", {"in.csv: the input is empty (no header row)"}},
      {"header only", "zip,city,state\r\n", {"in.csv: the input has no data rows"}},
      {"ZIP state of no city",
       "zip,city,state,zip_state\n90210,Beverly Hills,CA,NV\n",
       {"in.csv:2: ZIP state 'NV' is the state of no city in the input"}},
      {"quote left open",
       "zip,city,state\n90210,\"Beverly Hills,CA\n",
       {"in.csv:2: a quoted field is not closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "in.csv", c.input);
    const ToolResult result = build(dir, "in.csv", "out.qvx");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fileExists(dir / "out.qvx"));
    // A report names the input as it was given (here by its full path) and
    // stands on a line of its own; the closing summary starts with "qvx:".
    for (const std::string& report : c.reports) {
      const bool summary = report.rfind("qvx:", 0) == 0;
      const std::string line = summary ? report : dir.path() + "/" + report + "\n";
      EXPECT_NE(result.err.find(line), std::string::npos) << "missing: " << line << "\nin:\n"
                                                          << result.err;
    }
  }
}

TEST(Build, MoreRowsThanAnIndexHoldsAreRefusedBeforeTheBuild) {
  TempDir dir;
  std::string input = "zip,city,state\n";
  char row[32];
  for (int zip = 0; zip <= 65535; ++zip) {
    std::snprintf(row, sizeof row, "%05d,Town,CA\n", zip);
    input += row;
  }
  writeFile(dir / "in.csv", input);
  const ToolResult result = build(dir, "in.csv", "out.qvx");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("an index holds at most 65535 ZIP codes; the input has 65536"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("Scanning data"), std::string::npos);
  EXPECT_FALSE(fileExists(dir / "out.qvx"));
}

TEST(Build, DataTheLibraryRefusesIsReportedInWords) {
  TempDir dir;
  // Too long for a coded key of 22 bytes, whatever the code.
  writeFile(dir / "in.csv", "zip,city,state\n10001,New York,NY\n90210," + std::string(200, 'X') +
                                "Y,CA\n10002,New York,NY\n");
  const ToolResult result = build(dir, "in.csv", "out.qvx");
  EXPECT_EQ(result.status, 1);
  // The line, the record and the reason, then the result.
  EXPECT_NE(result.err.find(dir / "in.csv" + ":3: record 2 (ZIP code \"90210\", city \"XXX"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("): the city and state take more than the 22 bytes of a coded key\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("the data is not valid for an index, or the build failed (result -1)"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("refused"), std::string::npos) << result.err;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.csv"});
}

TEST(Build, DuplicatePolicies) {
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string report;  // a line of standard error
    std::string answer;  // of `qvx zip 90210`, when built
  };
  const Case cases[] = {
      {{}, 1, "in.csv:4: ZIP code 90210 occurs again (first on line 2)", ""},
      {{"--on-duplicate", "error"}, 1, "in.csv: read 3 rows, kept 2", ""},
      {{"--on-duplicate", "first"},
       0,
       "in.csv: read 3 rows, kept 2 (1 duplicate row dropped)",
       "BEVERLY HILLS, CA\n"},
      {{"--on-duplicate", "last"}, 0, "in.csv: read 3 rows, kept 2", "OTHER PLACE, CA\n"},
      {{"--on-duplicate", "any"}, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[1]);
    TempDir dir;
    writeFile(dir / "in.csv",
              "zip,city,state\n"
              "90210,Beverly Hills,CA\n"
              "10001,New York,NY\n"
              "90210,Other Place,CA\n");
    std::vector<std::string> extra = {"--date", kSampleDate};
    extra.insert(extra.end(), c.options.begin(), c.options.end());
    const ToolResult built = build(dir, "in.csv", "out.qvx", extra);
    EXPECT_EQ(built.status, c.status) << built.err;
    if (!c.report.empty()) {
      EXPECT_NE(built.err.find(dir.path() + "/" + c.report), std::string::npos) << built.err;
    }
    if (c.status != 0) {
      EXPECT_FALSE(fileExists(dir / "out.qvx"));
      continue;
    }
    EXPECT_EQ(zipQuery(dir, "out.qvx", "90210").out, c.answer);
    EXPECT_EQ(zipQuery(dir, "out.qvx", "10001").out, "NEW YORK, NY\n");
  }
}

TEST(Build, BadArgumentsAndUnreachableFilesExitWithTwo) {
  TempDir dir;
  writeFile(dir / "in.csv", kSampleCsv);
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of standard error
  };
  const Case cases[] = {
      {{"build", dir / "absent.csv", dir / "out.qvx"}, "cannot read " + dir / "absent.csv"},
      {{"build", dir / "in.csv", dir / "no/such/dir/out.qvx"}, "the index file cannot be written"},
      {{"build", dir / "in.csv", dir / "out.qvx", "--date", "2023-02-29"}, "YYYY-MM-DD"},
      {{"build", dir / "in.csv", dir / "out.qvx", "--date", "20230101"}, "YYYY-MM-DD"},
      {{"build", dir / "in.csv"}, "OUTPUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ToolResult result = runTool(c.args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.csv"});
}

// An output that is not a regular file is named and left as it is; a
// symbolic link is written through.
TEST(Build, OutputsThatAreNotRegularFilesAreRefusedAndLinksFollowed) {
  TempDir dir;
  writeFile(dir / "in.csv", kSampleCsv);
  ASSERT_EQ(mkfifo((dir / "fifo.qvx").c_str(), 0600), 0);
  const ToolResult refused = runTool({"build", dir / "in.csv", dir / "fifo.qvx"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("cannot build " + dir / "fifo.qvx" +
                             " (is a FIFO, not a regular file): the index file cannot be written"),
            std::string::npos)
      << refused.err;
  struct stat status {};
  ASSERT_EQ(lstat((dir / "fifo.qvx").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));

  ASSERT_EQ(symlink("real.qvx", (dir / "link.qvx").c_str()), 0);
  ASSERT_EQ(runTool({"build", dir / "in.csv", dir / "link.qvx"}).status, 0);
  ASSERT_EQ(lstat((dir / "link.qvx").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(zipQuery(dir, "real.qvx", "10001").out, "NEW YORK, NY\n");
}

TEST(Build, StoresTheDateGivenOrToday) {
  TempDir dir;
  writeFile(dir / "in.csv", kSampleCsv);
  ASSERT_EQ(build(dir, "in.csv", "dated.qvx", {"--date", "2001-09-30"}).status, 0);
  EXPECT_NE(runTool({"info", "--index", dir / "dated.qvx"}).out.find("2001-09-30"),
            std::string::npos);

  const auto localDate = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text);
  };
  const std::string before = localDate();
  ASSERT_EQ(build(dir, "in.csv", "today.qvx", {}).status, 0);
  const std::string after = localDate();
  const std::string info = runTool({"info", "--index", dir / "today.qvx"}).out;
  EXPECT_TRUE(info.find(before) != std::string::npos || info.find(after) != std::string::npos)
      << info;
}

}  // namespace
}  // namespace qvxtest
