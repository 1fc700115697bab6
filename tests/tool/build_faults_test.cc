// `qvx build` and faulty input: every fault found in one pass, the grouped
// report, the detail lines, the --report file, --skip-invalid, and the inputs
// that stop the reading (a quote left open, a binary or endless file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_data.h"
#include "tool_runner.h"

namespace qvxtest {
namespace {

using namespace std::string_literals;

// Runs the build on in.csv in dir, which the caller has to write first, with out.qvx as the
// output. The fixed --date keeps the data date the same in every run.
ToolResult build(const TempDir& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"build", dir.file("in.csv"), dir.file("out.qvx"), "--date",
                                   kSampleDate};
  args.insert(args.end(), extra.begin(), extra.end());
  return runTool(args);
}

// Looks for each text anywhere in the output, so order and further lines do not matter. An
// expected line that ends in a newline also pins where the message ends. A missing line does not
// stop the check, so one run names them all.
void expectLines(const std::string& text, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
}

// Each input is built once without --max-errors, so as many as nine detail lines have to appear
// under the default limit.
TEST(BuildFaults, EveryFaultOfARowIsReportedWithItsLine) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> reports;  // detail lines, after the input's path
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
       "90210,,C,x\n"
       "9021A,Letters,CA,x\n"
       "90216,Digit State,C1,x\n",
       {"in.csv:3: ZIP code '9021' is not five digits\n", "in.csv:4: empty city\n",
        "in.csv:5: state 'CAL' is not two letters\n", "in.csv:8: missing column 'state'\n",
        // A duplicate on a row with other faults is still a duplicate.
        "in.csv:9: empty city\n", "in.csv:9: state 'C' is not two letters\n",
        "in.csv:9: ZIP code 90210 occurs again (first on line 2)\n",
        "in.csv:10: ZIP code '9021A' is not five digits\n",
        "in.csv:11: state 'C1' is not two letters\n"}},
      {"control bytes are refused, never cut",
       "zip,city,state\n90210,Beverly\0Hills,CA\n90211,\"Two\nLines\",CA\n"
       "90212,Tab\tCity,CA\n90213,Del\x7F,CA\n90214,City,C\x01\n"s,
       {"in.csv:2: control byte in the city 'Beverly\\x00Hills'\n",
        "in.csv:3: control byte in the city 'Two\\x0ALines'\n",
        "in.csv:5: control byte in the city 'Tab\\x09City'\n",
        "in.csv:6: control byte in the city 'Del\\x7F'\n",
        "in.csv:7: control byte in the state 'C\\x01'\n"}},
      {"ZIP state of no city",
       "zip,city,state,zip_state\n90210,Beverly Hills,CA,NV\n",
       {"in.csv:2: ZIP state 'NV' is the state of no city in the input\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir.file("in.csv"), c.input);
    const ToolResult result = build(dir);
    EXPECT_EQ(result.status, 1);
    // Without --skip-invalid a single bad row is enough to prevent the index, as the last case
    // shows.
    EXPECT_FALSE(fileExists(dir.file("out.qvx")));
    std::vector<std::string> lines;
    // Each report begins with in.csv, so dir.file turns it into the full detail line with the
    // input's path.
    for (const std::string& report : c.reports) lines.push_back(dir.file(report));
    expectLines(result.err, lines);
  }
}

// Seven rows with a bad ZIP code, two empty cities, a duplicate, a missing
// column and two good rows.
constexpr const char* kFaultyCsv =
    "zip,city,state\n"
    "90210,Beverly Hills,CA\n"  // 2
    "1,A,CA\n"
    "2,B,CA\n"
    "3,C,CA\n"  // 5
    "4,D,CA\n"
    "5,E,CA\n"
    "6,F,CA\n"
    "7,,CA\n"  // 9: two faults
    "10001,,NY\n"
    "90210,Again,CA\n"  // 11
    "10002,New York\n"
    "10003,New York,NY\n";

TEST(BuildFaults, TheReportGroupsFaultsByKindThenShowsAtMostMaxErrors) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kFaultyCsv);
  const ToolResult result = build(dir, {"--max-errors", "3"});
  EXPECT_EQ(result.status, 1);
  const std::string in = dir.file("in.csv");
  EXPECT_EQ(result.err,
            in +
                ": read 12 rows; zip, city, state from columns 1, 2, 3 (named by the header)\n"
                "qvx: 10 of 12 rows have faults:\n"
                "  a column is missing: 1 row, line 12; e.g. 'state' (line 12)\n"
                "  the ZIP code is not five digits: 7 rows, lines 3 to 9; e.g. '1' (line 3), "
                "'2' (line 4), '3' (line 5), '4' (line 6), '5' (line 7)\n"
                "  the city is empty: 2 rows, lines 9 to 10\n"
                "  the ZIP code is on an earlier row: 1 row, line 11; e.g. 90210 (line 11)\n" +
                in + ":3: ZIP code '1' is not five digits\n" + in +
                ":4: ZIP code '2' is not five digits\n" + in +
                ":5: ZIP code '3' is not five digits\n"
                "qvx: 8 more faults not shown (--max-errors N shows more, --report FILE writes "
                "every bad row)\n"
                "qvx: no index written. To build one from the 2 good rows anyway, add "
                "--skip-invalid. --report FILE lists every bad row.\n");

  // A limit of 0 hides the detail lines, but the closing count remains and covers all 11 faults.
  const ToolResult none = build(dir, {"--max-errors", "0"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err.find(in + ":3:"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("qvx: 11 more faults not shown"), std::string::npos) << none.err;

  // One fault: singular words.
  writeFile(dir.file("in.csv"), "zip,city,state\n90210,,CA\n");
  EXPECT_NE(
      build(dir).err.find("qvx: 1 of 1 row has faults:\n  the city is empty: 1 row, line 2\n"),
      std::string::npos);
}

TEST(BuildFaults, ReportFileListsEveryBadRowAsRead) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kFaultyCsv);
  const ToolResult result = build(dir, {"--report", dir.file("bad.csv"), "--max-errors", "1"});
  EXPECT_EQ(result.status, 1);
  std::string in = "\"";
  in += dir.file("in.csv");
  in += '"';
  EXPECT_EQ(readFile(dir.file("bad.csv")),
            "file,line,faults,row\n" + in + ",3,\"ZIP code '1' is not five digits\",\"1,A,CA\"\n" +
                in + ",4,\"ZIP code '2' is not five digits\",\"2,B,CA\"\n" + in +
                ",5,\"ZIP code '3' is not five digits\",\"3,C,CA\"\n" + in +
                ",6,\"ZIP code '4' is not five digits\",\"4,D,CA\"\n" + in +
                ",7,\"ZIP code '5' is not five digits\",\"5,E,CA\"\n" + in +
                ",8,\"ZIP code '6' is not five digits\",\"6,F,CA\"\n" + in +
                ",9,\"ZIP code '7' is not five digits; empty city\",\"7,,CA\"\n" + in +
                ",10,\"empty city\",\"10001,,NY\"\n" + in +
                ",11,\"ZIP code 90210 occurs again (first on line 2)\",\"90210,Again,CA\"\n" + in +
                ",12,\"missing column 'state'\",\"10002,New York\"\n");
  // The hint to use --report is dropped once that option is given.
  EXPECT_EQ(result.err.find("--report FILE lists"), std::string::npos) << result.err;
}

TEST(BuildFaults, SkipInvalidBuildsFromTheGoodRowsAndSaysWhatItLeftOut) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kFaultyCsv);
  const ToolResult built = build(dir, {"--skip-invalid"});
  ASSERT_EQ(built.status, 0) << built.err;
  expectLines(built.err, {"qvx: 10 of 12 rows have faults, left out of the index:\n",
                          "  the city is empty: 2 rows, lines 9 to 10\n",
                          "qvx: wrote " + dir.file("out.qvx") +
                              ": 2 ZIP codes (kept 2 of 12 rows, left out 10 rows with faults), "
                              "data date 2024-03-01 (given by --date)\n"});
  EXPECT_EQ(built.err.find("no index written"), std::string::npos);
  // Of the two 90210 rows the first is kept: the code is listed once, and its city is Beverly
  // Hills rather than Again.
  EXPECT_EQ(runTool({"state", "CA", "--index", dir.file("out.qvx")}).out, "90210\n");
  EXPECT_EQ(runTool({"zip", "90210", "--index", dir.file("out.qvx")}).out, "BEVERLY HILLS, CA\n");
  EXPECT_EQ(runTool({"zip", "10003", "--index", dir.file("out.qvx")}).out, "NEW YORK, NY\n");

  // --quiet: the left-out rows are no error, so nothing is said at all.
  const ToolResult quiet = build(dir, {"--skip-invalid", "--quiet"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");

  // With no good row there is nothing to build, skipped or not.
  writeFile(dir.file("in.csv"), "zip,city,state\n1,A,CA\n");
  // The earlier builds wrote to the same out.qvx, so its presence could not tell whether this run
  // wrote an index; the status and the message do.
  const ToolResult empty = build(dir, {"--skip-invalid"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("qvx: no index written: no row is free of faults\n"), std::string::npos)
      << empty.err;
}

// None of these inputs gives an index, even with --skip-invalid. An open quote or an overlong row
// leaves no known place where the next row starts, and the last two cases have no data rows.
TEST(BuildFaults, InputThatCannotBeATableStopsTheReadingWithItsReason) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string message;  // after the input's path
  };
  const Case cases[] = {
      {"quote left open", "zip,city,state\n90210,\"Beverly Hills,CA\n",
       ":2: a quoted field is not closed; reading stopped here, so no index is written"},
      {"binary data", std::string(1 << 20, '\0'),
       ":1: a row is longer than 65536 bytes; reading stopped here"},
      {"a long line after good ones", "zip,city,state\n90210,A,CA\n" + std::string(70000, 'x'),
       ":3: a row is longer than 65536 bytes"},
      {"empty file", "", ": the file is empty"},
      {"header only", "zip,city,state\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("in.csv"), c.input);
    const ToolResult result = build(dir, {"--skip-invalid"});
    EXPECT_EQ(result.status, 1);
    // The header-only message does not start with the input's path, so that case is left to the
    // check after the loop.
    if (!c.message.empty()) expectLines(result.err, {dir.file("in.csv") + c.message});
    EXPECT_FALSE(fileExists(dir.file("out.qvx")));
  }
  EXPECT_NE(build(dir).err.find("qvx: no index written: the input has no data rows\n"),
            std::string::npos);
}

// An endless input has to be refused after a bounded part of it: a reader that first collected the
// whole row would run into the memory limit.
TEST(BuildFaults, AnEndlessBinaryInputEndsInAMessageUnderAMemoryLimit) {
  // Reading /dev/zero is harmless; the output goes to the test's own folder.
  // The sanitizers reserve far more address space than the limit allows.
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  // Clang announces the sanitizer through __has_feature. The test is nested because a preprocessor
  // without that macro cannot parse the call.
  const std::string limit;
#else
  // ulimit -v counts in KiB, so this allows 1 GiB of address space, set in the shell and inherited
  // by the tool.
  const std::string limit = "ulimit -v 1048576; ";
#endif
#else
  const std::string limit = "ulimit -v 1048576; ";
#endif
  TempDir dir;
  // The argument after the script becomes $0 and the next one $1, so the paths need no quoting of
  // their own inside the script. exec replaces the shell, so the status is the tool's.
  const ToolResult result = runProgram(
      "/bin/sh",
      {"-c", limit + "exec \"$0\" build /dev/zero \"$1\"", toolPath(), dir.file("out.qvx")});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.err,
            "/dev/zero:1: a row is longer than 65536 bytes; reading stopped here, so "
            "no index is written (is this a table of ZIP codes?)\n");
  // The folder has to be empty: neither an index nor a partly written file may stay behind.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qvxtest
