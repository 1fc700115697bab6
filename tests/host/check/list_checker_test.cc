// The verdicts a person cleaning a mailing list would accept, row by row
// through the list checker, against a small index of the places the cases
// name; and the rows a table reader could not split or map.
#include "host/check/list_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "index_fixture.h"

namespace qvxhost {
namespace {

using qvx::testing::record;

const std::vector<qvx::testing::SourceRow>& listRecords() {
  static const std::vector<qvx::testing::SourceRow> records = {
      record("00501", "Holtsville", "NY"),    record("01101", "Springfield", "MA"),
      record("02134", "Allston", "MA"),       record("19104", "Philadelphia", "PA"),
      record("20001", "Washington", "DC"),    record("33101", "Miami", "FL"),
      record("63101", "Saint Louis", "MO"),   record("81212", "Canon City", "CO"),
      record("90210", "Beverly Hills", "CA"), record("90211", "Beverly Hills", "CA"),
      record("90212", "Beverly Hills", "CA"), record("90213", "Beverly Hills", "CA"),
      record("90291", "Venice", "CA"),
  };
  return records;
}

class ListCheckerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new qvx::testing::TempDir("list");
    const std::string path = dir_->file("list.qvx");
    ASSERT_EQ(qvx::testing::buildIndex(listRecords(), path), qvx::CreateOk);
    converter_ = qvx::testing::openIndex(path).release();
    ASSERT_NE(converter_, nullptr);
  }
  static void TearDownTestSuite() {
    delete converter_;
    delete dir_;
  }

  static qvx::testing::TempDir* dir_;
  static qvx::Converter* converter_;
};

qvx::testing::TempDir* ListCheckerTest::dir_ = nullptr;
qvx::Converter* ListCheckerTest::converter_ = nullptr;

struct ListRow {
  std::string_view zip;
  std::string_view city;
  std::string_view state;
  const char* verdict;
  const char* reason;  // the whole reason
  const char* zipFix;
  const char* cityFix;
  const char* stateFix;
  const char* suggestion;
};

// Each row alone, as the first row of its list: a fixed city takes the row's
// own letter case.
const ListRow kListRows[] = {
    // Leading zeros lost: the padded code is the row's own city's.
    {"2134", "Allston", "MA", "fixable", "zip_padded: read 2134 as 02134", "02134", "", "", ""},
    {"501", "Holtsville", "NY", "fixable", "zip_padded: read 501 as 00501", "00501", "", "", ""},
    {"1101", "Springfield", "MA", "fixable", "zip_padded: read 1101 as 01101", "01101", "", "", ""},
    {"2134", "allston", "Mass.", "fixable", "zip_padded: read 2134 as 02134; state_abbreviated",
     "02134", "", "MA", ""},
    // Padded, the code is another city's: judged as the lookups read it.
    {"2134", "Springfield", "MA", "invalid", "zip_other_place: ALLSTON, MA", "", "", "", ""},
    // Four digits that may have lost the last one: the city's codes that
    // start with them, for a person to choose.
    {"9021", "Beverly Hills", "CA", "invalid",
     "zip_short: read 9021 as the first four digits of a ZIP code of BEVERLY HILLS, CA", "", "", "",
     "90210 or 90211 or 90212 or 90213"},
    {"9021", "Venice", "CA", "invalid", "zip_unknown", "", "", "", ""},
    // Fixes touch only what was wrong, in the list's style.
    {"90210", "Beverly Hills", "California", "ok", "", "", "", "", ""},
    {"90210", "Beverly Hils", "California", "fixable", "city_misspelled", "", "Beverly Hills", "",
     ""},
    {"90210", "BEVERLY HILS", "CA", "fixable", "city_misspelled", "", "BEVERLY HILLS", "", ""},
    {"90210", "beverly hils", "CA", "fixable", "city_misspelled", "", "beverly hills", "", ""},
    {"63101", "St. Louis", "Missouri", "fixable", "city_written_differently", "", "Saint Louis", "",
     ""},
    {"90210", "Beverly Hills", "Nevada", "fixable", "state_not_of_zip", "", "", "CA", ""},
    // A state that follows from the row.
    {"02134", "Allston", "", "fixable", "state_missing", "", "", "MA", ""},
    // Two faults: no single correction is certain.
    {"02134", "Alston", "", "invalid", "state_missing", "", "", "", ""},
    {"02134", "Boston", "", "invalid", "state_missing", "", "", "", ""},
    {"90210", "Beverly Hills", "Calif.", "fixable", "state_abbreviated", "", "", "CA", ""},
    {"90210", "Beverly Hills", "calif", "fixable", "state_abbreviated", "", "", "CA", ""},
    {"02134", "Allston", "Mass.", "fixable", "state_abbreviated", "", "", "MA", ""},
    {"19104", "Philadelphia", "Penn.", "fixable", "state_abbreviated", "", "", "PA", ""},
    {"33101", "Miami", "Fla.", "fixable", "state_abbreviated", "", "", "FL", ""},
    {"20001", "Washington", "D.C.", "fixable", "state_abbreviated", "", "", "DC", ""},
    {"00501", "Holtsville", "N. Y.", "fixable", "state_abbreviated", "", "", "NY", ""},
    {"90210", "Beverly Hills", "Calif.", "fixable", "state_abbreviated", "", "", "CA", ""},
    {"90210", "Beverly Hills", "Mass.", "fixable", "state_not_of_zip", "", "", "CA", ""},
    // City and state swapped.
    {"90210", "CA", "Beverly Hills", "fixable", "swapped", "", "Beverly Hills", "CA", ""},
    {"90210", "California", "beverly hills", "fixable", "swapped", "", "beverly hills", "CA", ""},
    // Letters that differ only by an accent are the same letter.
    {"81212", "Cañon City", "CO", "ok", "", "", "", "", ""},
    {"81212", "CAÑON CITY", "CO", "ok", "", "", "", "", ""},
    {"81212", "Cánon Cïty", "CO", "ok", "", "", "", "", ""},
    {"81212", "Cañon Cty", "CO", "fixable", "city_misspelled", "", "Canon City", "", ""},
    // Empty fields.
    {"", "Allston", "MA", "invalid", "zip_missing", "", "", "", ""},
    {"02134", "", "MA", "invalid", "city_missing", "", "", "", "ALLSTON, MA"},
    {std::string_view("90210\0junk", 10), "Beverly Hills", "CA", "invalid",
     "control_byte: a NUL in the ZIP code", "", "", "", ""},
};

TEST_F(ListCheckerTest, RowsOfAList) {
  AddressChecker checker(*converter_);
  for (const ListRow& row : kListRows) {
    SCOPED_TRACE(std::string(row.zip) + "," + std::string(row.city) + "," + std::string(row.state));
    ListChecker list(checker);
    const CheckResult result = list.check(row.zip, row.city, row.state);
    EXPECT_STREQ(verdictName(result.verdict), row.verdict);
    EXPECT_EQ(result.reason, row.reason);
    EXPECT_EQ(result.zipExpected, row.zipFix);
    EXPECT_EQ(result.cityExpected, row.cityFix);
    EXPECT_EQ(result.stateExpected, row.stateFix);
    EXPECT_EQ(result.suggestion, row.suggestion);
  }
}

TEST_F(ListCheckerTest, AFixedCityTakesTheCaseOfTheListsCities) {
  AddressChecker checker(*converter_);
  ListChecker upper(checker);
  upper.check("02134", "ALLSTON", "MA");
  upper.check("01101", "SPRINGFIELD", "MA");
  EXPECT_EQ(upper.check("90210", "beverly hils", "CA").cityExpected, "BEVERLY HILLS");
  ListChecker title(checker);
  title.check("02134", "Allston", "MA");
  title.check("01101", "Springfield", "MA");
  EXPECT_EQ(title.check("63101", "ST LOUIS", "MO").cityExpected, "Saint Louis");
}

TEST_F(ListCheckerTest, AListTakenInPartsKeepsItsCase) {
  // Three title-case cities, then upper-case ones: the list is title case,
  // so the part that resumes it writes the fix in title case, where a fresh
  // list of that part alone would write it in capitals.
  AddressChecker checker(*converter_);
  ListChecker first(checker);
  first.check("02134", "Allston", "MA");
  first.check("01101", "Springfield", "MA");
  first.check("00501", "Holtsville", "NY");
  ListChecker resumed(checker, first.cityCases());
  resumed.check("19104", "PHILADELPHIA", "PA");
  EXPECT_EQ(resumed.check("63101", "ST LOUIS", "MO").cityExpected, "Saint Louis");
  ListChecker alone(checker);
  alone.check("19104", "PHILADELPHIA", "PA");
  EXPECT_EQ(alone.check("63101", "ST LOUIS", "MO").cityExpected, "SAINT LOUIS");
}

TEST_F(ListCheckerTest, RowsTheReaderCouldNotSplitOrMap) {
  AddressChecker checker(*converter_);
  ListChecker list(checker);
  const std::string path = dir_->file("rows.csv");
  const std::string text = "zip,city,state\n90210,Beverly Hills\n90210," +
                           std::string(kMaxRowBytes, 'x') + ",CA\n" +
                           "02134,Allston,MA,extra\n90210,\"Beverly Hills,CA\n";
  qvx::testing::writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  std::string error;
  auto reader = TableReader::open(path, &error);
  ASSERT_NE(reader, nullptr) << error;
  reader->keepOverLimitRows();
  TableRow row;
  ASSERT_TRUE(reader->next(row));
  const MappingResult mapped = mapColumns(row.fields(), reader->delimiter(), {});
  ASSERT_TRUE(mapped.map);
  std::vector<std::string> reasons;
  while (reader->next(row)) reasons.push_back(list.checkRow(row, *mapped.map).reason);
  EXPECT_EQ(reader->error(), "");
  EXPECT_EQ(reasons, (std::vector<std::string>{
                         "too_few_fields: the row has 2 of 3 columns",
                         "row_too_long: a row is longer than 65536 bytes", "",
                         "quote_not_closed: the quote opened on line 5 is not closed by the end "
                         "of the input"}));
}

TEST(ApplyFix, RewritesOnlyTheFieldsTheFixRewrites) {
  ColumnMap map;
  map.position[kZip] = 2;
  map.position[kCity] = 0;
  map.position[kState] = 1;
  CheckResult result;
  result.verdict = Verdict::kFixable;
  result.zipExpected = "02134";
  std::vector<std::string> fields = {"allston", "Massachusetts", "2134", "note"};
  applyFix(result, map, fields);
  EXPECT_EQ(fields, (std::vector<std::string>{"allston", "Massachusetts", "02134", "note"}));
  result.verdict = Verdict::kInvalid;
  result.zipExpected = "99999";
  applyFix(result, map, fields);
  EXPECT_EQ(fields[2], "02134");
}

}  // namespace
}  // namespace qvxhost
