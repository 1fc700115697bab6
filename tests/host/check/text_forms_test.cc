// The text rules the list checks stand on: accents folded for the match,
// letter case kept from the list, the table of state abbreviations, and the
// names of the columns a check adds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/check/verdict_columns.h"
#include "host/text/accent_folding.h"
#include "host/text/letter_case.h"
#include "host/text/name_matching.h"
#include "host/text/state_abbreviations.h"

namespace qvxhost {
namespace {

TEST(AccentFolding, LatinLettersFoldToTheirBaseLettersOnly) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Cañon City", "Canon City"},
      {"CAÑON", "CANON"},
      {"Doña Ana", "Dona Ana"},
      {"Señor Ébano", "Senor Ebano"},
      {"Straße", "Strasse"},
      {"Œuvre", "OEuvre"},
      {"Łódź", "Lodz"},
      {"2×3", "2×3"},
      {"東京", "東京"},
      // Broken UTF-8 is kept as it is.
      {"a\xC3", "a\xC3"},
      {"\xC3(", "\xC3("},
  };
  for (const auto& c : cases) {
    std::string out;
    foldAccents(c.text, out);
    EXPECT_EQ(out, c.folded) << c.text;
    EXPECT_EQ(hasAccents(c.text), out != c.text) << c.text;
  }
  EXPECT_EQ(matchKey("Cañon City"), matchKey("CANON CITY"));
  EXPECT_EQ(normalizeName("Cañon City"), "CAñON CITY");  // the shown form keeps its accent
}

TEST(LetterCase, AListsCaseIsKeptForItsNames) {
  EXPECT_EQ(letterCaseOf("BEVERLY HILLS"), LetterCase::kUpper);
  EXPECT_EQ(letterCaseOf("beverly hills"), LetterCase::kLower);
  EXPECT_EQ(letterCaseOf("Beverly hills"), LetterCase::kTitle);
  EXPECT_EQ(letterCaseOf("12 - 3"), std::nullopt);
  EXPECT_EQ(inLetterCase("COEUR D ALENE", LetterCase::kTitle), "Coeur D Alene");
  EXPECT_EQ(inLetterCase("MELCHER-DALLAS", LetterCase::kTitle), "Melcher-Dallas");
  EXPECT_EQ(inLetterCase("O'FALLON", LetterCase::kTitle), "O'Fallon");
  EXPECT_EQ(inLetterCase("COEUR D'ALENE", LetterCase::kTitle), "Coeur D'Alene");
  EXPECT_EQ(inLetterCase("MARTHA'S VINEYARD", LetterCase::kTitle), "Martha's Vineyard");
  EXPECT_EQ(inLetterCase("SAINT LOUIS", LetterCase::kLower), "saint louis");
  EXPECT_EQ(inLetterCase("Saint Louis", LetterCase::kUpper), "SAINT LOUIS");

  LetterCaseTally tally;
  EXPECT_EQ(tally.common(), LetterCase::kUpper);
  tally.add("Allston");
  tally.add("BOSTON");
  EXPECT_EQ(tally.common(), LetterCase::kUpper);  // a tie: the latest name's
  tally.add("Springfield");
  tally.add("42");
  EXPECT_EQ(tally.common(), LetterCase::kTitle);
}

TEST(StateAbbreviations, OneTableReadByItsLetters) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      {"Calif.", "CA"}, {"calif", "CA"}, {"Mass.", "MA"},  {"Penn.", "PA"},  {"Penna", "PA"},
      {"Fla.", "FL"},   {"D.C.", "DC"},  {"N. Y.", "NY"},  {"N.Dak.", "ND"}, {"W. Va.", "WV"},
      {"Wisc.", "WI"},  {"Tex", "TX"},   {"CA", ""},       {"Texas", ""},    {"Cal-if", ""},
      {"", ""},         {"X.", ""},      {"Atlantis", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(stateOfAbbreviation(c.text), c.code) << c.text;
}

TEST(VerdictColumns, NamedWhereNoInputColumnCollides) {
  const std::vector<std::string> plain = {"zip", "city", "state", "status", "reason", "line"};
  EXPECT_EQ(verdictColumnNames(plain)[0], "check_status");
  EXPECT_EQ(verdictColumnNames(plain)[5], "check_suggestion");
  // A list checked before holds the added columns: one more underscore.
  const std::vector<std::string> checked = {"zip", "Check_Reason", "check__status"};
  const auto names = verdictColumnNames(checked);
  EXPECT_EQ(names[0], "check___status");
  EXPECT_EQ(names[1], "check___reason");
}

}  // namespace
}  // namespace qvxhost
