// `qvx check` run as a user runs it, on the default index: the rows of a list
// with their verdicts, the output forms, the summary and the exit statuses;
// and the suggestions of the single lookups that found nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qvxtest {
namespace {

ToolResult check(std::vector<std::string> args) {
  args.insert(args.begin(), "check");
  args.push_back("--index");
  args.push_back(defaultIndexPath());
  return runTool(args);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A list with one row per kind of fault, and columns of its own (one quoted,
// holding a comma and quotes) that must pass through untouched.
constexpr const char* kList =
    "id,Zip Code,City,ST,note\n"
    "1,63101,Saint Louis,MO,\"Doe, Jane \"\"JD\"\"\"\n"
    "2,90210-1234,  beverly   HILLS ,ca,\n"
    "3,63101,St. Louis,MO,\n"
    "4,27101,Winston Salem,NC,\n"
    "5,83814,Coeur D Alene,ID,\n"
    "6,90210,Beverly Hils,CA,\n"
    "7,90210,Beverly Hills,California,\n"
    "8,90210,Beverly Hills,NV,\n"
    "9,62701,Springfield,MO,\n"
    "10,00000,Nowhere,CA,\n"
    "11,9021O,Beverly Hills,CA,\n"
    "12,90210,Beverly Hills,Atlantis,\n";

const std::vector<std::string> kVerdicts = {
    "id,Zip Code,City,ST,note,status,reason,city_expected,state_expected,suggestion",
    "1,63101,Saint Louis,MO,\"Doe, Jane \"\"JD\"\"\",ok,,,,",
    "2,90210-1234,  beverly   HILLS ,ca,,ok,,,,",
    "3,63101,St. Louis,MO,,fixable,city written differently,SAINT LOUIS,MO,",
    "4,27101,Winston Salem,NC,,fixable,city written differently,WINSTON-SALEM,NC,",
    "5,83814,Coeur D Alene,ID,,fixable,city written differently,COEUR D'ALENE,ID,",
    "6,90210,Beverly Hils,CA,,fixable,city misspelled,BEVERLY HILLS,CA,",
    "7,90210,Beverly Hills,California,,fixable,state given by name,BEVERLY HILLS,CA,",
    "8,90210,Beverly Hills,NV,,fixable,state does not match the ZIP code,BEVERLY HILLS,CA,",
    "9,62701,Springfield,MO,,invalid,\"ZIP code belongs to another place: SPRINGFIELD, IL\",,,",
    "10,00000,Nowhere,CA,,invalid,ZIP code unknown,,,",
    "11,9021O,Beverly Hills,CA,,invalid,ZIP code malformed,,,",
    "12,90210,Beverly Hills,Atlantis,,invalid,state unknown: ATLANTIS,,,\"BEVERLY HILLS, CA\"",
};

TEST(Check, VerdictsOfEveryKindOfRow) {
  TempDir dir;
  writeFile(dir.file("list.csv"), kList);
  const ToolResult result = check({dir.file("list.csv")});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(linesOf(result.out), kVerdicts);
  const std::vector<std::string> summary = linesOf(result.err);
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(summary[0], "qvx: checked 12 rows: 2 ok, 6 fixable, 4 invalid");
  EXPECT_NE(result.err.find("city written differently"), std::string::npos);
  EXPECT_NE(result.err.find("ZIP code belongs to another place\n"), std::string::npos)
      << "the summary counts reasons without the places: " << result.err;
}

TEST(Check, OutputForms) {
  TempDir dir;
  writeFile(dir.file("list.csv"), kList);

  const ToolResult problems = check({dir.file("list.csv"), "--only-problems"});
  EXPECT_EQ(problems.status, 1);
  std::vector<std::string> expected = kVerdicts;
  expected.erase(expected.begin() + 1, expected.begin() + 3);  // the two ok rows
  EXPECT_EQ(linesOf(problems.out), expected);

  // --fix writes the corrections into the row's own columns; other rows stay.
  const ToolResult fixed = check({dir.file("list.csv"), "--fix"});
  const std::vector<std::string> lines = linesOf(fixed.out);
  ASSERT_EQ(lines.size(), kVerdicts.size());
  EXPECT_EQ(lines[3], "3,63101,SAINT LOUIS,MO,,fixable,city written differently,SAINT LOUIS,MO,");
  EXPECT_EQ(lines[7], "7,90210,BEVERLY HILLS,CA,,fixable,state given by name,BEVERLY HILLS,CA,");
  EXPECT_EQ(lines[2], kVerdicts[2]);
  EXPECT_EQ(lines[9], kVerdicts[9]);

  // NDJSON: one object per row, named by the header.
  const ToolResult json = check({dir.file("list.csv"), "--json"});
  EXPECT_EQ(json.status, 1);
  const std::vector<std::string> objects = linesOf(json.out);
  ASSERT_EQ(objects.size(), 12u);
  const nlohmann::json first = nlohmann::json::parse(objects[0]);
  EXPECT_EQ(first["note"], "Doe, Jane \"JD\"");
  EXPECT_EQ(first["status"], "ok");
  const nlohmann::json third = nlohmann::json::parse(objects[2]);
  EXPECT_EQ(third["City"], "St. Louis");
  EXPECT_EQ(third["status"], "fixable");
  EXPECT_EQ(third["city_expected"], "SAINT LOUIS");
  EXPECT_EQ(third["line"], 4);
}

TEST(Check, InputsAndExitStatuses) {
  TempDir dir;
  // Every row ok: status 0. Two files, one header in the output.
  writeFile(dir.file("a.csv"), "zip,city,state\n90210,Beverly Hills,CA\n");
  writeFile(dir.file("b.csv"), "zip,city,state\n63101,Saint Louis,MO\n");
  const ToolResult ok = check({dir.file("a.csv"), dir.file("b.csv")});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(linesOf(ok.out),
            (std::vector<std::string>{
                "zip,city,state,status,reason,city_expected,state_expected,suggestion",
                "90210,Beverly Hills,CA,ok,,,,", "63101,Saint Louis,MO,ok,,,,"}));
  EXPECT_EQ(linesOf(ok.err)[0], "qvx: checked 2 rows: 2 ok, 0 fixable, 0 invalid");

  // TSV without a header, columns by number; the output is CSV.
  writeFile(dir.file("list.tsv"), "x\tSt Louis\t63101\tmo\n");
  const ToolResult tsv =
      check({dir.file("list.tsv"), "--no-header", "--columns", "zip=3,city=2,state=4"});
  EXPECT_EQ(tsv.status, 1) << tsv.err;
  EXPECT_EQ(tsv.out, "x,St Louis,63101,mo,fixable,city written differently,SAINT LOUIS,MO,\n");

  // Standard input when no file is named.
  const ToolResult piped =
      runProgram("/bin/sh", {"-c", toolPath() + " check --index '" + defaultIndexPath() + "' < '" +
                                       (dir.file("a.csv")) + "'"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(linesOf(piped.out).size(), 2u);
  EXPECT_EQ(linesOf(piped.err).at(0), "qvx: checked 1 row: 1 ok, 0 fixable, 0 invalid");

  // A row short of the mapped columns is a row with a problem, not the end.
  writeFile(dir.file("short.csv"), "zip,city,state\n90210,Beverly Hills\n63101,Saint Louis,MO\n");
  const ToolResult shortRow = check({dir.file("short.csv")});
  EXPECT_EQ(shortRow.status, 1);
  EXPECT_EQ(linesOf(shortRow.out).size(), 3u);
  EXPECT_NE(shortRow.out.find("invalid,row has too few fields"), std::string::npos);

  // Usage errors: status 2, and no summary of rows that were never read.
  const ToolResult missing = check({dir.file("missing.csv")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.find("checked"), std::string::npos) << missing.err;
  writeFile(dir.file("unmapped.csv"), "a,b,c\n1,2,3\n");
  const ToolResult unmapped = check({dir.file("unmapped.csv")});
  EXPECT_EQ(unmapped.status, 2);
  EXPECT_NE(unmapped.err.find("--columns"), std::string::npos) << unmapped.err;
  EXPECT_EQ(unmapped.err.find("checked"), std::string::npos) << unmapped.err;
  EXPECT_EQ(check({dir.file("a.csv"), "--no-such-option"}).status, 2);
  writeFile(dir.file("open-quote.csv"), "zip,city,state\n90210,\"Beverly Hills,CA\n");
  EXPECT_EQ(check({dir.file("open-quote.csv")}).status, 2);
}

TEST(Check, LookupsThatFoundNothingSuggestTheNameMeant) {
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"city", "St. Louis", "MO"}, "did you mean SAINT LOUIS, MO?"},
      {{"city", "Winston Salem", "NC"}, "did you mean WINSTON-SALEM, NC?"},
      {{"city", "Coeur D Alene", "ID"}, "did you mean COEUR D'ALENE, ID?"},
      {{"city", "Beverly Hils", "CA"}, "did you mean BEVERLY HILLS, CA?"},
      {{"states-of", "St. Louis"}, "SAINT LOUIS, MO"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--index");
    args.push_back(defaultIndexPath());
    const ToolResult result = runTool(args);
    EXPECT_EQ(result.status, 1) << c.args[1];
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  // Nothing near: no suggestion.
  const ToolResult none = runTool({"city", "Xyzzyq", "CA", "--index", defaultIndexPath()});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err.find("did you mean"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace qvxtest
