// `qvx build`: the input formats and layouts it reads (CSV, TSV, GeoNames,
// headerless tables, several files), the duplicate policies and the texts it
// stores. Faults are in build_faults_test.cc, the output's safety and the
// dates in build_output_test.cc.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "sample_data.h"
#include "tool_runner.h"

namespace qvxtest {
namespace {

// Builds small indexes from tables written into a TempDir and judges them by the build's standard
// error, by the answers of zip, state and states, or by comparing whole files byte for byte. build
// and zipQuery take names within the folder and turn them into arguments for runTool; tests with
// several inputs call runTool themselves. A list passed as extra replaces the default one, date
// included, so callers with options of their own repeat --date. The index stores its date, so byte
// comparisons need the same date on both sides.
ToolResult build(const TempDir& dir, const std::string& input, const std::string& output,
                 std::vector<std::string> extra = {"--date", kSampleDate}) {
  std::vector<std::string> args = {"build", dir.file(input), dir.file(output)};
  args.insert(args.end(), extra.begin(), extra.end());
  return runTool(args);
}

ToolResult zipQuery(const TempDir& dir, const std::string& index, const std::string& zip) {
  return runTool({"zip", zip, "--index", dir.file(index)});
}

TEST(Build, FromCsvReportsItsCountsAndAnswers) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kSampleCsv);
  const ToolResult built = build(dir, "in.csv", "out.qvx");
  ASSERT_EQ(built.status, 0) << built.err;
  // Columns are counted from 1, and the header is not among the 7 rows.
  EXPECT_NE(built.err.find("in.csv: read 7 rows; zip, city, state from columns 1, 2, 3 (named by "
                           "the header)\n"),
            std::string::npos)
      << built.err;
  // The date is spelled out here but reaches the tool as kSampleDate, through the default options
  // of build: the two have to agree.
  EXPECT_NE(built.err.find("qvx: wrote " + dir.file("out.qvx") +
                           ": 7 ZIP codes (kept 7 of 7 rows), data date 2024-03-01 (given by "
                           "--date)\n"),
            std::string::npos)
      << built.err;
  // Not a terminal: the progress comes as plain lines, one per message.
  // Every step is a line, also a step whose text the library hands over in
  // the buffer of the step before.
  EXPECT_NE(built.err.find("\nScanning data\nLoading data\n"), std::string::npos) << built.err;
  EXPECT_NE(built.err.find("\nStoring city names.\nStoring state names.\n"), std::string::npos)
      << built.err;
  // A carriage return would be the mark of a progress line redrawn in place, which makes sense
  // only on a terminal.
  EXPECT_EQ(built.err.find('\r'), std::string::npos);

  const ToolResult answer = zipQuery(dir, "out.qvx", "90210");
  EXPECT_EQ(answer.status, 0) << answer.err;
  EXPECT_EQ(answer.out, "BEVERLY HILLS, CA\n");
}

TEST(Build, TsvWithReorderedColumnsBomAndCrlfGivesTheSameFile) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kSampleCsv);
  // The same records: columns in another order and letter case, an extra
  // column, a byte-order mark, CRLF line ends, quoted fields and a blank line.
  writeFile(dir.file("in.tsv"),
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
  // The index from the plain CSV is the reference that the TSV's index has to match.
  ASSERT_EQ(build(dir, "in.csv", "csv.qvx").status, 0);
  const ToolResult built = build(dir, "in.tsv", "tsv.qvx");
  ASSERT_EQ(built.status, 0) << built.err;
  // The message lists the fields in a fixed order, not by position: Zip is column 5, City 4, State
  // 1 and ZIP_state 3, while note in column 2 is ignored. The byte-order mark stands right before
  // State, so if it were kept it would become part of that name and the column would not be found.
  // The blank line is not counted as a row.
  EXPECT_NE(built.err.find("read 7 rows; zip, city, state, zip_state from columns 5, 4, 1, 3"),
            std::string::npos)
      << built.err;
  // Equal bytes also show that the empty ZIP_state of 62701 falls back to its State, IL, because
  // the CSV has no such column at all.
  EXPECT_EQ(readFile(dir.file("tsv.qvx")), readFile(dir.file("csv.qvx")));
}

TEST(Build, QuotedFieldsKeepDelimitersAndQuotes) {
  TempDir dir;
  writeFile(dir.file("in.csv"),
            "zip,city,state\n"
            "27101,\"Winston, \"\"Old\"\" Salem\",NC\n");
  ASSERT_EQ(build(dir, "in.csv", "out.qvx").status, 0);
  // Each doubled quote in the field is read as one, and the comma inside stays part of the city.
  // The answer prints the city without quoting it again, so only the last comma sets off the
  // state.
  EXPECT_EQ(zipQuery(dir, "out.qvx", "27101").out, "WINSTON, \"OLD\" SALEM, NC\n");
}

TEST(Build, ZipStateColumnGivesTheZipItsOwnState) {
  TempDir dir;
  writeFile(dir.file("in.csv"),
            "zip,city,state,zip_state\n"
            "97201,Portland,OR,OR\n"
            "04101,Portland,ME,OR\n");
  ASSERT_EQ(build(dir, "in.csv", "out.qvx").status, 0);
  // The row gives ME as the state and OR as zip_state, and the answer shows that zip_state wins.
  EXPECT_EQ(zipQuery(dir, "out.qvx", "04101").out, "PORTLAND, OR\n");
  const ToolResult zips = runTool({"state", "OR", "--index", dir.file("out.qvx")});
  EXPECT_EQ(zips.status, 0) << zips.err;
  // The state's list has to agree with the single answer, so 04101 is under OR as well. The codes
  // come in ascending order although 97201 is first in the file.
  EXPECT_EQ(zips.out, "04101\n97201\n");
}

// A small file in the shape of the GeoNames postal code dumps: no header,
// twelve tab-separated columns, the state empty for military post offices.
std::string geoNamesRow(const std::string& country, const std::string& zip,
                        const std::string& place, const std::string& stateName,
                        const std::string& state) {
  // The five parameters are columns 1 to 5 and the fixed tail adds seven more, two of them empty,
  // which makes twelve. Dropping an empty one would change the shape by which the format is
  // recognised. Each row ends its own line, so rows can be joined with +.
  return country + "\t" + zip + "\t" + place + "\t" + stateName + "\t" + state +
         "\tSome County\t001\t\t\t34.09\t-118.41\t4\n";
}

TEST(Build, GeoNamesFilesWithMilitaryRowsAndTerritoriesMakeOneIndex) {
  TempDir dir;
  // Three rows have an empty state and take it from the last word of the place: AE from "APO AE",
  // AA from "Miami FPO AA", where a town comes before it, and AP from "DPO AP".
  writeFile(dir.file("US.txt"), geoNamesRow("US", "90210", "Beverly Hills", "California", "CA") +
                                    geoNamesRow("US", "09001", "APO AE", "", "") +
                                    geoNamesRow("US", "34002", "Miami FPO AA", "", "") +
                                    geoNamesRow("US", "96201", "DPO AP", "", "") +
                                    geoNamesRow("US", "10001", "New York", "New York", "NY"));
  writeFile(dir.file("PR.txt"), geoNamesRow("PR", "00601", "Adjuntas", "Puerto Rico", "PR") +
                                    geoNamesRow("PR", "00602", "Aguada", "Puerto Rico", "PR"));
  const ToolResult built = runTool({"build", dir.file("US.txt"), dir.file("PR.txt"),
                                    dir.file("out.qvx"), "--date", kSampleDate});
  ASSERT_EQ(built.status, 0) << built.err;
  // The loop needs one element type for the whole list. The first two entries are std::string
  // already, so the bare literal is wrapped to match; without that the list would not compile.
  for (const std::string& line :
       {dir.file("US.txt") +
            ": read 5 rows; zip, city, state from columns 2, 3, 5 (GeoNames postal "
            "code file)\n",
        dir.file("PR.txt") + ": read 2 rows;",
        std::string("7 ZIP codes (kept 7 of 7 rows, took 3 military states from city names)")})
    EXPECT_NE(built.err.find(line), std::string::npos) << line << "\nin:\n" << built.err;
  // The state is copied from the city and not cut out of it, so AE appears twice in the answer.
  EXPECT_EQ(zipQuery(dir, "out.qvx", "09001").out, "APO AE, AE\n");
  EXPECT_EQ(zipQuery(dir, "out.qvx", "34002").out, "MIAMI FPO AA, AA\n");
  EXPECT_EQ(zipQuery(dir, "out.qvx", "00602").out, "AGUADA, PR\n");
  // Each state comes once, in alphabetical order, with the military codes and the territory next
  // to the ordinary states.
  EXPECT_EQ(runTool({"states", "--index", dir.file("out.qvx")}).out, "AA\nAE\nAP\nCA\nNY\nPR\n");

  // Said outright, the format gives the same file.
  ASSERT_EQ(runTool({"build", dir.file("US.txt"), dir.file("PR.txt"), dir.file("forced.qvx"),
                     "--date", kSampleDate, "--format", "geonames"})
                .status,
            0);
  // The first build recognised the format from the content. Equal bytes show that naming it with
  // --format changes nothing in the index.
  EXPECT_EQ(readFile(dir.file("forced.qvx")), readFile(dir.file("out.qvx")));

  // A ZIP code in two files is a duplicate like any other, named with both places.
  writeFile(dir.file("again.txt"), geoNamesRow("PR", "00601", "Adjuntas", "Puerto Rico", "PR"));
  const ToolResult twice =
      runTool({"build", dir.file("US.txt"), dir.file("PR.txt"), dir.file("again.txt"),
               dir.file("twice.qvx"), "--date", kSampleDate});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find(dir.file("again.txt:1: ZIP code 00601 occurs again (first on ") +
                           dir.file("PR.txt:1)\n")),
            std::string::npos)
      << twice.err;
  // Without --on-duplicate a repeated ZIP code fails the build, and nothing is left under the
  // output's name.
  EXPECT_FALSE(fileExists(dir.file("twice.qvx")));
}

// The count of military states in the summary is of the rows kept: a
// duplicate that the policy leaves out, or a row with faults, is not counted.
TEST(Build, MilitaryStatesAreCountedOnlyForTheRowsKept) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string rows;
    std::vector<std::string> options;
    std::string kept;  // the summary's parenthesis
  };
  // In the second case the first row would take AE from its city, but under "last" it loses to the
  // second row, which brings its own state, so no military state is counted. The third case swaps
  // the rows and counts 1. In the last case ABCDE is no ZIP code, so --skip-invalid drops the row
  // and the state its city names goes with it.
  const Case cases[] = {
      {"first of two military rows",
       "09001,APO AE,\n09001,APO AE,\n",
       {"--on-duplicate", "first"},
       "(kept 1 of 2 rows, left out 1 duplicate row, took 1 military state from city names)"},
      {"the last row, not military",
       "09001,APO AE,\n09001,Town,AE\n",
       {"--on-duplicate", "last"},
       "(kept 1 of 2 rows, left out 1 duplicate row)"},
      {"the last row, military",
       "09001,Town,AE\n09001,APO AE,\n",
       {"--on-duplicate", "last"},
       "(kept 1 of 2 rows, left out 1 duplicate row, took 1 military state from city names)"},
      {"a faulty military row",
       "09001,Town,AE\nABCDE,APO AE,\n",
       {"--skip-invalid"},
       "(kept 1 of 2 rows, left out 1 row with faults)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes over the same in.csv. The out.qvx of the case before is an index, so build
    // replaces it without --force.
    writeFile(dir.file("in.csv"), "zip,city,state\n" + c.rows);
    std::vector<std::string> extra = {"--date", kSampleDate};
    extra.insert(extra.end(), c.options.begin(), c.options.end());
    const ToolResult built = build(dir, "in.csv", "out.qvx", extra);
    ASSERT_EQ(built.status, 0) << built.err;
    // The text on both sides of c.kept pins down the whole parenthesis: an extra clause about
    // military states would come before the closing bracket and break the match.
    EXPECT_NE(built.err.find(": 1 ZIP code " + c.kept + ", data date"), std::string::npos)
        << built.err;
  }
}

TEST(Build, HeaderAliasesAndColumnNumbersGiveTheSameFile) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kSampleCsv);
  ASSERT_EQ(build(dir, "in.csv", "csv.qvx").status, 0);
  // These have to stay the same records as in kSampleCsv, or none of the file comparisons below
  // can hold.
  const std::string rows =
      "90210,Beverly Hills,CA\n90211,Beverly Hills,CA\n10001,New York,NY\n62701,Springfield,IL\n"
      "01101,Springfield,MA\n97201,Portland,OR\n04101,Portland,ME\n";
  // Every comma is turned into a tab, which is right only because no field in these rows holds a
  // comma. The text is taken by value, so rows itself stays usable for the other cases.
  const auto tabbed = [](std::string text) {
    for (char& c : text)
      if (c == ',') c = '\t';
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> options;
  };
  // Header names match in upper and lower case, and a space or a hyphen counts as an underscore:
  // "Place Name" is read as place_name and "Postal-Code" as postal_code. The last case gives
  // column numbers without --no-header, so its first line is still skipped as a header; read as
  // data, its "b" in the ZIP column would be a fault.
  const Case cases[] = {
      {"zipcode, place_name, st", "ZIPCODE,Place Name,ST\n" + rows, {}},
      {"zip_code, primary_city, state_code", "zip_code,primary_city,state_code\n" + rows, {}},
      {"postal_code, place, state_abbr", "Postal-Code,place,State_Abbr\n" + rows, {}},
      {"postcode, city, state", "postcode,City,STATE\n" + rows, {}},
      {"headerless TSV by numbers",
       tabbed(rows),
       {"--no-header", "--columns", "zip=1,city=2,state=3"}},
      {"a header mapped by numbers",
       "a\tb\tc\tstate\n" + tabbed("x,90210,Beverly Hills,CA\nx,90211,Beverly Hills,CA\n"
                                   "x,10001,New York,NY\nx,62701,Springfield,IL\n"
                                   "x,01101,Springfield,MA\nx,97201,Portland,OR\n"
                                   "x,04101,Portland,ME\n"),
       {"--columns", "zip=2,city=3,state=4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is in.txt for comma and tab tables alike, so the file's ending cannot tell build
    // which delimiter to use.
    writeFile(dir.file("in.txt"), c.text);
    std::vector<std::string> extra = {"--date", kSampleDate};
    extra.insert(extra.end(), c.options.begin(), c.options.end());
    const ToolResult built = build(dir, "in.txt", "other.qvx", extra);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(readFile(dir.file("other.qvx")), readFile(dir.file("csv.qvx")));
  }
}

TEST(Build, AHeaderlessTableIsRefusedWithItsFirstLineAndHowToMapIt) {
  TempDir dir;
  writeFile(dir.file("in.tsv"), "90210\tBeverly Hills\tCA\n10001\tNew York\tNY\n");
  // Without --no-header build does not guess that the line is data, although 90210 looks like a
  // ZIP code. It stops with status 1, as for faults in the data.
  const ToolResult result = build(dir, "in.tsv", "out.qvx");
  EXPECT_EQ(result.status, 1);
  // The whole of standard error is compared, so no progress line may join the message. The first
  // hint gives real column numbers because they suit the row shown; the second keeps N, since
  // under a header the places are unknown.
  EXPECT_EQ(result.err,
            dir.file("in.tsv") +
                ":1: cannot tell which columns hold the ZIP code, the city and the state: the "
                "first line names none of them\n"
                "  the first line, column by column: 1=90210 | 2=Beverly Hills | 3=CA\n"
                "  if this line is data, map the columns by number: --no-header --columns "
                "zip=1,city=2,state=3\n"
                "  if it is a header, name the columns zip, city and state (or zipcode, "
                "postal_code, place_name, state_code...), or map them by number: --columns "
                "zip=N,city=N,state=N\n");
  EXPECT_FALSE(fileExists(dir.file("out.qvx")));
}

TEST(Build, BytesFrom0x80UpAreStoredAsTheyAre) {
  TempDir dir;
  // C3 B1 is the letter n with a tilde in UTF-8. A hexadecimal escape runs on as long as
  // hexadecimal digits follow; here the o ends it, but a letter from a to f would be drawn into
  // it.
  writeFile(dir.file("in.csv"), "zip,city,state\n81212,Ca\xC3\xB1on City,co\n");
  ASSERT_EQ(build(dir, "in.csv", "out.qvx").status, 0);
  // Only the ASCII letters are raised to capitals. The two bytes stay the small letter they were,
  // while the letters around them and the state "co" change.
  EXPECT_EQ(zipQuery(dir, "out.qvx", "81212").out, "CA\xC3\xB1ON CITY, CO\n");
}

TEST(Build, MoreRowsThanAnIndexHoldsStopTheReadingBeforeTheBuild) {
  TempDir dir;
  std::string input = "zip,city,state\n";
  // A row is 14 characters and the closing null, for example "00000,Town,CA" and a newline, so 32
  // bytes are enough.
  char row[32];
  // Both ends are included, which makes 70001 different ZIP codes, so the limit is passed without
  // any duplicate or faulty row.
  for (int zip = 0; zip <= 70000; ++zip) {
    std::snprintf(row, sizeof row, "%05d,Town,CA\n", zip);
    input += row;
  }
  writeFile(dir.file("in.csv"), input);
  // Both options let a build go on past rows it would otherwise fail on. Neither may turn the
  // limit into rows quietly left out.
  for (const char* skip : {"--on-duplicate", "--skip-invalid"}) {
    SCOPED_TRACE(skip);
    std::vector<std::string> extra = {"--date", kSampleDate, skip};
    // --on-duplicate needs a value after it, --skip-invalid takes none.
    if (extra.back() == "--on-duplicate") extra.push_back("first");
    const ToolResult result = build(dir, "in.csv", "out.qvx", extra);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.err.find(dir.file("in.csv") + ":65537: reading stopped here: an index holds at most "
                                             "65535 ZIP codes, and the input has more\n"),
        std::string::npos)
        << result.err;
    // "Scanning data" is a progress line of the build itself; without it the rows never got that
    // far.
    EXPECT_EQ(result.err.find("Scanning data"), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("out.qvx")));
  }
}

TEST(Build, DataTheLibraryRefusesIsReportedInWords) {
  TempDir dir;
  // Too long for a coded key of 22 bytes, whatever the code.
  writeFile(dir.file("in.csv"), "zip,city,state\n10001,New York,NY\n90210," +
                                    std::string(200, 'X') + "Y,CA\n10002,New York,NY\n");
  const ToolResult result = build(dir, "in.csv", "out.qvx");
  EXPECT_EQ(result.status, 1);
  // The line, the record and the reason, then the result.
  EXPECT_NE(result.err.find("in.csv:3: record 2 (ZIP code \"90210\", city \"XXX"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("): the city and state take more than the 22 bytes of a coded key\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("the data is not valid for an index, or the build failed (result -1)"),
            std::string::npos)
      << result.err;
  // The word "refused" is a bare verdict; the user is to get the reason in words instead.
  EXPECT_EQ(result.err.find("refused"), std::string::npos) << result.err;
  // The failure comes late, during the build proper, so the listing is checked for scratch files
  // as well as for out.qvx.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.csv"});

  // --quiet leaves out the progress, not the reason.
  const ToolResult quiet = build(dir, "in.csv", "out.qvx", {"--date", kSampleDate, "--quiet"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err.find("Scanning data"), std::string::npos) << quiet.err;
  EXPECT_NE(quiet.err.find("): the city and state take more than the 22 bytes of a coded key\n"),
            std::string::npos)
      << quiet.err;
}

TEST(Build, DuplicatePolicies) {
  // An empty report skips the check of the text, and answer is looked at only when status is 0.
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string report;  // a line of standard error
    std::string answer;  // of `qvx zip 90210`, when built
  };
  const Case cases[] = {
      {{}, 1, "in.csv:4: ZIP code 90210 occurs again (first on line 2)", ""},
      {{"--on-duplicate", "error"}, 1, "in.csv:4: ZIP code 90210 occurs again", ""},
      {{"--on-duplicate", "first"},
       0,
       "2 ZIP codes (kept 2 of 3 rows, left out 1 duplicate row)",
       "BEVERLY HILLS, CA\n"},
      {{"--on-duplicate", "last"},
       0,
       "kept 2 of 3 rows, left out 1 duplicate row",
       "OTHER PLACE, CA\n"},
      {{"--on-duplicate", "any"}, 2, "", ""},
  };
  for (const Case& c : cases) {
    // options[1] is the name of the policy. The default case has no options, so it must not be
    // indexed.
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[1]);
    // A new folder for each case: "any" runs after two builds that succeed, and in a shared folder
    // their out.qvx would still be there and fail the check that none exists.
    TempDir dir;
    writeFile(dir.file("in.csv"),
              "zip,city,state\n"
              "90210,Beverly Hills,CA\n"
              "10001,New York,NY\n"
              "90210,Other Place,CA\n");
    std::vector<std::string> extra = {"--date", kSampleDate};
    extra.insert(extra.end(), c.options.begin(), c.options.end());
    const ToolResult built = build(dir, "in.csv", "out.qvx", extra);
    EXPECT_EQ(built.status, c.status) << built.err;
    if (!c.report.empty()) {
      EXPECT_NE(built.err.find(c.report), std::string::npos) << built.err;
    }
    if (c.status != 0) {
      EXPECT_FALSE(fileExists(dir.file("out.qvx")));
      continue;
    }
    EXPECT_EQ(zipQuery(dir, "out.qvx", "90210").out, c.answer);
    // The code without a duplicate has to come through under either policy.
    EXPECT_EQ(zipQuery(dir, "out.qvx", "10001").out, "NEW YORK, NY\n");
  }
}

// A ZIP code first met on a bad row: later rows name that row as the first,
// and under a policy the good rows that follow pick among themselves.
TEST(Build, DuplicatesAfterABadRow) {
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string answer;  // of `qvx zip 90210`, when built
  };
  const Case cases[] = {
      {{}, 1, ""},
      {{"--on-duplicate", "first", "--skip-invalid"}, 0, "BEVERLY HILLS, CA\n"},
      {{"--on-duplicate", "last", "--skip-invalid"}, 0, "OTHER PLACE, CA\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[1]);
    TempDir dir;
    writeFile(dir.file("in.csv"),
              "zip,city,state\n"
              "90210,,CA\n"
              "10001,New York,NY\n"
              "90210,Beverly Hills,CA\n"
              "90210,Other Place,CA\n");
    std::vector<std::string> extra = {"--date", kSampleDate};
    extra.insert(extra.end(), c.options.begin(), c.options.end());
    const ToolResult built = build(dir, "in.csv", "out.qvx", extra);
    EXPECT_EQ(built.status, c.status) << built.err;
    if (c.status != 0) {
      for (const char* line : {"in.csv:4: ZIP code 90210 occurs again (first on line 2)",
                               "in.csv:5: ZIP code 90210 occurs again (first on line 2)"})
        EXPECT_NE(built.err.find(line), std::string::npos) << built.err;
      continue;
    }
    EXPECT_EQ(zipQuery(dir, "out.qvx", "90210").out, c.answer);
  }
}

}  // namespace
}  // namespace qvxtest
