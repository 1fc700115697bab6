// The checker's verdicts on a table of rows against a small index that holds
// the names worth testing: abbreviations and punctuation, a city name in
// several states, and two cities equally near one misspelling (BRANSON and
// BRANDON in MO).
#include "host/check/address_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "index_fixture.h"

namespace qvxhost {
namespace {

using qvx::testing::record;

const std::vector<qvx::testing::SourceRow>& checkRecords() {
  static const std::vector<qvx::testing::SourceRow> records = {
      record("63101", "Saint Louis", "MO"),      record("63102", "Saint Louis", "MO"),
      record("48880", "Saint Louis", "MI"),      record("27101", "Winston Salem", "NC"),
      record("83814", "Coeur D Alene", "ID"),    record("63366", "O Fallon", "MO"),
      record("62269", "O Fallon", "IL"),         record("50062", "Melcher-dallas", "IA"),
      record("63670", "Sainte Genevieve", "MO"), record("76101", "Fort Worth", "TX"),
      record("62864", "Mount Vernon", "IL"),     record("25550", "Point Pleasant", "WV"),
      record("62701", "Springfield", "IL"),      record("65801", "Springfield", "MO"),
      record("01101", "Springfield", "MA"),      record("90210", "Beverly Hills", "CA"),
      record("65616", "Branson", "MO"),          record("65617", "Brandon", "MO"),
  };
  return records;
}

class AddressCheckerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new qvx::testing::TempDir("check");
    const std::string path = dir_->file("check.qvx");
    ASSERT_EQ(qvx::testing::buildIndex(checkRecords(), path), qvx::CreateOk);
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

qvx::testing::TempDir* AddressCheckerTest::dir_ = nullptr;
qvx::Converter* AddressCheckerTest::converter_ = nullptr;

struct RowCase {
  std::string_view zip;
  std::string_view city;
  std::string_view state;
  Verdict verdict;
  const char* reason;  // what the reason starts with
  const char* zipExpected;
  const char* cityExpected;
  const char* stateExpected;
  const char* suggestion;
};

constexpr Verdict kOk = Verdict::kOk;
constexpr Verdict kFix = Verdict::kFixable;
constexpr Verdict kBad = Verdict::kInvalid;

const RowCase kRows[] = {
    // Right rows, however typed; a state name is the list's own way to write it.
    {"63101", "Saint Louis", "MO", kOk, "", "", "", "", ""},
    {"63101", "  saint   LOUIS ", " mo", kOk, "", "", "", "", ""},
    {"63101-1234", "SAINT LOUIS", "MO", kOk, "", "", "", "", ""},
    {"63101 1234", "SAINT LOUIS", "MO", kOk, "", "", "", "", ""},
    {"631011234", "SAINT LOUIS", "MO", kOk, "", "", "", "", ""},
    {" 63101 ", "SAINT LOUIS", "MO", kOk, "", "", "", "", ""},
    {"01101", "springfield", "ma", kOk, "", "", "", "", ""},
    {"63101", "Saint Louis", "Missouri", kOk, "", "", "", "", ""},
    // Each abbreviation, punctuation as the data writes it: only the city changes.
    {"63101", "St. Louis", "MO", kFix, "city_written_differently", "", "SAINT LOUIS", "", ""},
    {"63101", "ST LOUIS", "mo", kFix, "city_written_differently", "", "SAINT LOUIS", "", ""},
    {"63670", "Ste. Genevieve", "MO", kFix, "city_written_differently", "", "SAINTE GENEVIEVE", "",
     ""},
    {"76101", "Ft Worth", "TX", kFix, "city_written_differently", "", "FORT WORTH", "", ""},
    {"62864", "Mt. Vernon", "IL", kFix, "city_written_differently", "", "MOUNT VERNON", "", ""},
    {"25550", "Pt Pleasant", "WV", kFix, "city_written_differently", "", "POINT PLEASANT", "", ""},
    {"27101", "Winston-Salem", "NC", kFix, "city_written_differently", "", "WINSTON SALEM", "", ""},
    {"83814", "Coeur d'Alene", "ID", kFix, "city_written_differently", "", "COEUR D ALENE", "", ""},
    {"63366", "O'Fallon", "MO", kFix, "city_written_differently", "", "O FALLON", "", ""},
    {"50062", "Melcher Dallas", "IA", kFix, "city_written_differently", "", "MELCHER-DALLAS", "",
     ""},
    // Small misspellings of the ZIP code's own city.
    {"63101", "Saint Luois", "MO", kFix, "city_misspelled", "", "SAINT LOUIS", "", ""},
    {"90210", "Beverly Hils", "CA", kFix, "city_misspelled", "", "BEVERLY HILLS", "", ""},
    {"90210", "Bevrly Hils", "CA", kFix, "city_misspelled", "", "BEVERLY HILLS", "", ""},
    {"90210", "Bev Hills", "CA", kBad, "city_not_in_state", "", "", "", ""},
    // The state: another state than the ZIP code's.
    {"63101", "St Louis", "missouri", kFix, "city_written_differently", "", "SAINT LOUIS", "", ""},
    {"90210", "Beverly Hills", "NV", kFix, "state_not_of_zip", "", "", "CA", ""},
    // SPRINGFIELD is a city of MO too: the state or the ZIP code may be wrong.
    {"62701", "Springfield", "MO", kBad, "zip_other_place: SPRINGFIELD, IL", "", "", "", ""},
    // A right city and state with another place's ZIP code.
    {"63101", "Springfield", "MO", kBad, "zip_other_place: SAINT LOUIS, MO", "", "", "", ""},
    {"63101", "Chicago", "MO", kBad, "city_not_in_state: the ZIP code belongs to SAINT LOUIS, MO",
     "", "", "", ""},
    // Two cities equally near: never a guess.
    {"65616", "Branton", "MO", kBad, "city_unclear: BRANDON, MO or BRANSON, MO", "", "", "",
     "BRANDON, MO or BRANSON, MO"},
    // Nearer to another city of the state than to the ZIP code's.
    {"65616", "Brandom", "MO", kBad, "zip_other_place: BRANSON, MO", "", "", "", "BRANDON, MO"},
    // ZIP codes and states that are not there.
    {"99999", "Nowhere", "CA", kBad, "zip_unknown", "", "", "", ""},
    {"631012", "Saint Louis", "MO", kBad, "zip_malformed", "", "", "", ""},
    {"63101-12", "Saint Louis", "MO", kBad, "zip_malformed", "", "", "", ""},
    {"63l01", "Saint Louis", "MO", kBad, "zip_malformed", "", "", "", ""},
    {"63101", "Saint Louis", "XX", kBad, "state_unknown: XX", "", "", "", "SAINT LOUIS, MO"},
    {"63101", "Saint Louis", "Atlantis", kBad, "state_unknown: ATLANTIS", "", "", "",
     "SAINT LOUIS, MO"},
    {"63101", "", "MO", kBad, "city_missing", "", "", "", "SAINT LOUIS, MO"},
    // Empty fields.
    {"", "Saint Louis", "MO", kBad, "zip_missing", "", "", "", ""},
    {"  ", "Saint Louis", "MO", kBad, "zip_missing", "", "", "", ""},
    {"63101", "Chicago", " ", kBad, "state_missing", "", "", "", ""},
    // A control byte in any field is a fault of the row, never read past.
    {std::string_view("90210\0junk", 10), "Beverly Hills", "CA", kBad,
     "control_byte: a NUL in the ZIP code", "", "", "", ""},
    {"90210", std::string_view("Beverly Hills\0", 14), "CA", kBad,
     "control_byte: a NUL in the city", "", "", "", ""},
    {"90210", "Beverly\x01Hills", "CA", kBad, "control_byte: byte 0x01 in the city", "", "", "",
     ""},
    {"90210", "Beverly Hills", "C\x7F", kBad, "control_byte: byte 0x7F in the state", "", "", "",
     ""},
};

TEST_F(AddressCheckerTest, VerdictsOfRows) {
  AddressChecker checker(*converter_);
  for (const RowCase& row : kRows) {
    SCOPED_TRACE(std::string(row.zip) + " | " + std::string(row.city) + " | " +
                 std::string(row.state));
    const CheckResult result = checker.check(row.zip, row.city, row.state);
    EXPECT_STREQ(verdictName(result.verdict), verdictName(row.verdict));
    EXPECT_EQ(result.reason.substr(0, std::string(row.reason).size()), row.reason);
    EXPECT_EQ(result.reason.empty(), row.verdict == kOk);
    EXPECT_EQ(result.zipExpected, row.zipExpected);
    EXPECT_EQ(result.cityExpected, row.cityExpected);
    EXPECT_EQ(result.stateExpected, row.stateExpected);
    EXPECT_EQ(result.suggestion, row.suggestion);
  }
}

TEST_F(AddressCheckerTest, SameAnswersInAnyOrder) {
  // The per-state city lists are filled lazily; answers must not depend on
  // which rows came first.
  AddressChecker forward(*converter_);
  AddressChecker backward(*converter_);
  std::vector<CheckResult> first;
  for (const RowCase& row : kRows) first.push_back(forward.check(row.zip, row.city, row.state));
  for (std::size_t i = std::size(kRows); i-- > 0;) {
    const CheckResult again = backward.check(kRows[i].zip, kRows[i].city, kRows[i].state);
    EXPECT_EQ(again.reason, first[i].reason);
    EXPECT_EQ(again.suggestion, first[i].suggestion);
  }
}

TEST_F(AddressCheckerTest, SuggestedCities) {
  AddressChecker checker(*converter_);
  const struct {
    const char* city;
    const char* state;
    std::vector<std::string> expected;
  } cases[] = {
      {"St. Louis", "MO", {"SAINT LOUIS, MO"}},
      {"St. Louis", "missouri", {"SAINT LOUIS, MO"}},
      {"St. Louis", "", {"SAINT LOUIS, MI", "SAINT LOUIS, MO"}},
      {"Springfeld", "", {"SPRINGFIELD, IL", "SPRINGFIELD, MA", "SPRINGFIELD, MO"}},
      {"Branton", "MO", {"BRANDON, MO", "BRANSON, MO"}},
      {"Brandom", "MO", {"BRANDON, MO"}},
      // An exact spelling elsewhere wins over near ones.
      {"Ofallon", "", {"O FALLON, IL", "O FALLON, MO"}},
      {"Xyzzy", "", {}},
      {"St. Louis", "Atlantis", {}},
      {"St. Louis", "TX", {}},
      {"", "", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(checker.suggestCities(c.city, c.state), c.expected) << c.city << ", " << c.state;
}

}  // namespace
}  // namespace qvxhost
