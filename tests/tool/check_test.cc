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

constexpr const char* kAdded =
    "check_status,check_reason,check_zip_expected,check_city_expected,check_state_expected,"
    "check_suggestion,";

// The verdicts, the added columns first; a state name is the list's own way
// to write the state, and a fix names only the fields it rewrites, in the
// list's letter case.
const std::vector<std::string> kVerdicts = {
    std::string(kAdded) + "id,Zip Code,City,ST,note",
    "ok,,,,,,1,63101,Saint Louis,MO,\"Doe, Jane \"\"JD\"\"\"",
    "ok,,,,,,2,90210-1234,  beverly   HILLS ,ca,",
    "fixable,city_written_differently,,Saint Louis,,,3,63101,St. Louis,MO,",
    "fixable,city_written_differently,,Winston-Salem,,,4,27101,Winston Salem,NC,",
    "fixable,city_written_differently,,Coeur D'Alene,,,5,83814,Coeur D Alene,ID,",
    "fixable,city_misspelled,,Beverly Hills,,,6,90210,Beverly Hils,CA,",
    "ok,,,,,,7,90210,Beverly Hills,California,",
    "fixable,state_not_of_zip,,,CA,,8,90210,Beverly Hills,NV,",
    "invalid,\"zip_other_place: SPRINGFIELD, IL\",,,,,9,62701,Springfield,MO,",
    "invalid,zip_unknown,,,,,10,00000,Nowhere,CA,",
    "invalid,zip_malformed,,,,,11,9021O,Beverly Hills,CA,",
    "invalid,state_unknown: ATLANTIS,,,,\"BEVERLY HILLS, CA\",12,90210,Beverly Hills,Atlantis,",
};

TEST(Check, VerdictsOfEveryKindOfRow) {
  TempDir dir;
  writeFile(dir.file("list.csv"), kList);
  const ToolResult result = check({dir.file("list.csv")});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(linesOf(result.out), kVerdicts);
  const std::vector<std::string> summary = linesOf(result.err);
  ASSERT_FALSE(summary.empty());
  EXPECT_EQ(summary[0], "qvx: checked 12 rows: 3 ok, 5 fixable, 4 invalid");
  EXPECT_NE(result.err.find("city_written_differently"), std::string::npos);
  EXPECT_NE(result.err.find("zip_other_place\n"), std::string::npos)
      << "the summary counts reasons without the places: " << result.err;
}

TEST(Check, OutputForms) {
  TempDir dir;
  writeFile(dir.file("list.csv"), kList);

  const ToolResult problems = check({dir.file("list.csv"), "--only-problems"});
  EXPECT_EQ(problems.status, 1);
  std::vector<std::string> expected = kVerdicts;
  expected.erase(expected.begin() + 7);                        // the ok row 7
  expected.erase(expected.begin() + 1, expected.begin() + 3);  // the ok rows 1 and 2
  EXPECT_EQ(linesOf(problems.out), expected);

  // --fix writes the corrections into the row's own columns, and only those
  // the fix rewrites; other rows stay.
  const ToolResult fixed = check({dir.file("list.csv"), "--fix"});
  const std::vector<std::string> lines = linesOf(fixed.out);
  ASSERT_EQ(lines.size(), kVerdicts.size());
  EXPECT_EQ(lines[3], "fixable,city_written_differently,,Saint Louis,,,3,63101,Saint Louis,MO,");
  EXPECT_EQ(lines[8], "fixable,state_not_of_zip,,,CA,,8,90210,Beverly Hills,CA,");
  EXPECT_EQ(lines[2], kVerdicts[2]);
  EXPECT_EQ(lines[7], kVerdicts[7]);
  EXPECT_EQ(lines[9], kVerdicts[9]);

  // NDJSON: one object per row, the input's values in "row".
  const ToolResult json = check({dir.file("list.csv"), "--json"});
  EXPECT_EQ(json.status, 1);
  const std::vector<std::string> objects = linesOf(json.out);
  ASSERT_EQ(objects.size(), 12u);
  const nlohmann::json first = nlohmann::json::parse(objects[0]);
  EXPECT_EQ(first["row"]["note"], "Doe, Jane \"JD\"");
  EXPECT_EQ(first["status"], "ok");
  const nlohmann::json third = nlohmann::json::parse(objects[2]);
  EXPECT_EQ(third["row"]["City"], "St. Louis");
  EXPECT_EQ(third["status"], "fixable");
  EXPECT_EQ(third["city_expected"], "Saint Louis");
  EXPECT_EQ(third["line"], 4);
  EXPECT_EQ(third["file"], dir.file("list.csv"));
}

// Input columns named like the added fields are kept, in CSV and in JSON.
TEST(Check, InputColumnsNamedLikeTheAddedFieldsAreKept) {
  TempDir dir;
  writeFile(dir.file("list.csv"),
            "line,status,reason,zip,city,state,check_status\n"
            "7,paid,gift,90210,Beverly Hils,CA,x\n");
  const ToolResult csv = check({dir.file("list.csv")});
  EXPECT_EQ(linesOf(csv.out),
            (std::vector<std::string>{
                "check__status,check__reason,check__zip_expected,check__city_expected,"
                "check__state_expected,check__suggestion,line,status,reason,zip,city,state,"
                "check_status",
                "fixable,city_misspelled,,Beverly Hills,,,7,paid,gift,90210,Beverly Hils,CA,x"}));
  const ToolResult json = check({dir.file("list.csv"), "--json"});
  const nlohmann::json row = nlohmann::json::parse(linesOf(json.out).at(0));
  EXPECT_EQ(row["line"], 2);
  EXPECT_EQ(row["status"], "fixable");
  EXPECT_EQ(row["row"], nlohmann::json::parse(R"({"line":"7","status":"paid","reason":"gift",
      "zip":"90210","city":"Beverly Hils","state":"CA","check_status":"x"})"));
}

// Faults of the front end and the reader: each input is mapped on its own,
// extra fields are kept, a NUL is a fault, rows past the limits are one row
// each and the check goes on.
TEST(Check, RowsOfEveryShapeKeepTheirColumns) {
  TempDir dir;
  writeFile(dir.file("a.csv"), "zip,city,state\n90210,Beverly Hills,CA\n");
  writeFile(dir.file("b.csv"), "state,zip,city\nMO,63101,Saint Louis\n");
  const ToolResult two = check({dir.file("a.csv"), dir.file("b.csv"), "--fix"});
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(linesOf(two.out), (std::vector<std::string>{std::string(kAdded) + "zip,city,state",
                                                        "ok,,,,,,90210,Beverly Hills,CA",
                                                        "ok,,,,,,63101,Saint Louis,MO"}));

  writeFile(dir.file("extra.csv"), "zip,city,state\n90210,Beverly Hils,CA,e1,e2\n");
  const ToolResult extra = check({dir.file("extra.csv")});
  EXPECT_EQ(linesOf(extra.out).at(1),
            "fixable,city_misspelled,,Beverly Hills,,,90210,Beverly Hils,CA,e1,e2");
  const ToolResult extraJson = check({dir.file("extra.csv"), "--json"});
  const nlohmann::json extraRow = nlohmann::json::parse(linesOf(extraJson.out).at(0));
  EXPECT_EQ(extraRow["extra"], nlohmann::json::parse(R"(["e1","e2"])"));

  writeFile(dir.file("nul.csv"), std::string("zip,city,state\n90210\0junk,Beverly Hills,CA\n", 44));
  const ToolResult nul = check({dir.file("nul.csv")});
  EXPECT_EQ(nul.status, 1);
  EXPECT_NE(nul.out.find("invalid,control_byte: a NUL in the ZIP code"), std::string::npos)
      << nul.out;

  writeFile(dir.file("limits.csv"), "zip,city,state\n90210," + std::string(70000, 'x') + ",CA\n" +
                                        std::string(1500, ',') +
                                        "\n63101,Saint Louis,MO\n90210,\"Beverly Hills,CA\n");
  const ToolResult limits = check({dir.file("limits.csv"), "--json"});
  EXPECT_EQ(limits.status, 1) << limits.err;
  std::vector<std::string> reasons;
  for (const std::string& line : linesOf(limits.out)) {
    const nlohmann::json row = nlohmann::json::parse(line);
    reasons.push_back(std::to_string(row["line"].get<int>()) + " " +
                      row["reason"].get<std::string>());
  }
  EXPECT_EQ(reasons, (std::vector<std::string>{
                         "2 row_too_long: a row is longer than 65536 bytes",
                         "3 too_many_fields: a row has more than 1024 fields", "4 ",
                         "5 quote_not_closed: the quote opened on line 5 is not closed by the "
                         "end of the input"}));
}

TEST(Check, InputsAndExitStatuses) {
  TempDir dir;
  // Every row ok: status 0. Two files, one header in the output.
  writeFile(dir.file("a.csv"), "zip,city,state\n90210,Beverly Hills,CA\n");
  writeFile(dir.file("b.csv"), "zip,city,state\n63101,Saint Louis,MO\n");
  const ToolResult ok = check({dir.file("a.csv"), dir.file("b.csv")});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(linesOf(ok.out), (std::vector<std::string>{std::string(kAdded) + "zip,city,state",
                                                       "ok,,,,,,90210,Beverly Hills,CA",
                                                       "ok,,,,,,63101,Saint Louis,MO"}));
  EXPECT_EQ(linesOf(ok.err)[0], "qvx: checked 2 rows: 2 ok, 0 fixable, 0 invalid");
  EXPECT_EQ(linesOf(check({dir.file("a.csv")}).err)[0],
            "qvx: checked 1 row: 1 ok, 0 fixable, 0 invalid");

  // TSV without a header, columns by number; the output is CSV.
  writeFile(dir.file("list.tsv"), "x\tSt Louis\t63101\tmo\n");
  const ToolResult tsv =
      check({dir.file("list.tsv"), "--no-header", "--columns", "zip=3,city=2,state=4"});
  EXPECT_EQ(tsv.status, 1) << tsv.err;
  EXPECT_EQ(tsv.out, "fixable,city_written_differently,,Saint Louis,,,x,St Louis,63101,mo\n");

  // Standard input when no file is named.
  const ToolResult piped =
      runProgram("/bin/sh", {"-c", toolPath() + " check --index '" + defaultIndexPath() + "' < '" +
                                       (dir.file("a.csv")) + "'"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(linesOf(piped.out).size(), 2u);

  // A row short of the mapped columns is a row with a problem, not the end.
  writeFile(dir.file("short.csv"), "zip,city,state\n90210,Beverly Hills\n63101,Saint Louis,MO\n");
  const ToolResult shortRow = check({dir.file("short.csv")});
  EXPECT_EQ(shortRow.status, 1);
  EXPECT_EQ(linesOf(shortRow.out).size(), 3u);
  EXPECT_NE(shortRow.out.find("invalid,too_few_fields"), std::string::npos);

  // Usage errors: status 2.
  EXPECT_EQ(check({dir.file("missing.csv")}).status, 2);
  writeFile(dir.file("unmapped.csv"), "a,b,c\n1,2,3\n");
  const ToolResult unmapped = check({dir.file("unmapped.csv")});
  EXPECT_EQ(unmapped.status, 2);
  EXPECT_NE(unmapped.err.find("--columns"), std::string::npos) << unmapped.err;
  EXPECT_EQ(check({dir.file("a.csv"), "--no-such-option"}).status, 2);
  // Only an input that is not a table stops the check: a header past the
  // limits, or a line that never ends.
  writeFile(dir.file("open-quote.csv"), "\"zip,city,state\n90210,Beverly Hills,CA\n");
  EXPECT_EQ(check({dir.file("open-quote.csv")}).status, 2);
  writeFile(dir.file("endless.csv"), "zip,city,state\n" + std::string(2 << 20, 'x'));
  const ToolResult endless = check({dir.file("endless.csv")});
  EXPECT_EQ(endless.status, 2);
  EXPECT_NE(endless.err.find("this is not a table"), std::string::npos) << endless.err;
}

TEST(Check, LookupsThatFoundNothingSuggestTheNameMeant) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{"city", "St. Louis", "MO"}, 1, "did you mean SAINT LOUIS, MO?"},
      {{"city", "Beverly Hils", "CA"}, 1, "did you mean BEVERLY HILLS, CA?"},
      {{"states-of", "St. Louis"}, 1, "SAINT LOUIS, MO"},
      // The names of the 2018 data that the newer source spells otherwise
      // are known former names: they find the place under its name today.
      {{"city", "Winston Salem", "NC"}, 0, "WINSTON SALEM, NC is now called WINSTON-SALEM"},
      {{"city", "Coeur D Alene", "ID"}, 0, "COEUR D ALENE, ID is now called COEUR D'ALENE"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--index");
    args.push_back(defaultIndexPath());
    const ToolResult result = runTool(args);
    EXPECT_EQ(result.status, c.status) << c.args[1];
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  // Nothing near: no suggestion.
  const ToolResult none = runTool({"city", "Xyzzyq", "CA", "--index", defaultIndexPath()});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err.find("did you mean"), std::string::npos) << none.err;
  // The JSON answer carries the same suggestions; none when nothing is near.
  const ToolResult json =
      runTool({"--json", "city", "St. Louis", "MO", "--index", defaultIndexPath()});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(nlohmann::json::parse(json.out)["did_you_mean"],
            nlohmann::json::array({"SAINT LOUIS, MO"}));
  const ToolResult noneJson =
      runTool({"--json", "city", "Xyzzyq", "CA", "--index", defaultIndexPath()});
  EXPECT_FALSE(nlohmann::json::parse(noneJson.out).contains("did_you_mean"));
}

}  // namespace
}  // namespace qvxtest
