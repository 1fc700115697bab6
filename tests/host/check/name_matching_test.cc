// The text forms of the checker, and the bounded distance against a plain
// full-table reference on many random pairs.
#include "host/text/name_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qvxhost {
namespace {

// Punctuation stays in this form: the period of ST. and the apostrophe of D'ALENE are kept, while
// a run of spaces shrinks to one and blanks at the ends go.
TEST(NameMatching, NormalFormFoldsCaseAndSpaces) {
  EXPECT_EQ(normalizeName("  st.   louis\t"), "ST. LOUIS");
  EXPECT_EQ(normalizeName("Coeur d'Alene"), "COEUR D'ALENE");
  EXPECT_EQ(normalizeName(" \t "), "");
}

TEST(NameMatching, MatchKeyIgnoresHowANameIsWritten) {
  const struct {
    const char* a;
    const char* b;
  } same[] = {
      {"St. Louis", "SAINT LOUIS"},         {"ST LOUIS", "Saint Louis"},
      {"st.louis", "SAINT LOUIS"},          {"Ste Genevieve", "SAINTE GENEVIEVE"},
      {"Ft. Worth", "FORT WORTH"},          {"Mt Vernon", "MOUNT VERNON"},
      {"Pt Pleasant", "POINT PLEASANT"},    {"Winston-Salem", "WINSTON SALEM"},
      {"Coeur d'Alene", "COEUR D ALENE"},   {"O'Fallon", "O FALLON"},
      {"Melcher Dallas", "MELCHER-DALLAS"}, {"WinstonSalem", "WINSTON SALEM"},
  };
  // Both sides go through matchKey, so the loop pins equality and not the look of the key.
  // WinstonSalem equal to WINSTON SALEM means that word breaks do not count either.
  for (const auto& pair : same) EXPECT_EQ(matchKey(pair.a), matchKey(pair.b)) << pair.a;
  // Only whole words are abbreviations.
  EXPECT_EQ(matchKey("Stanton"), "STANTON");
  EXPECT_NE(matchKey("Stow"), matchKey("Saint Ow"));
  // A name with no letters or digits leaves an empty key.
  EXPECT_EQ(matchKey("-- . --"), "");
}

// The full Damerau (optimal string alignment) table.
int referenceDistance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  // The edges are distances to an empty string: i letters take i deletions.
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two neighbours swapped cost one edit: for AB and BA, d[2][2] becomes d[0][0] + 1 = 1,
      // where single edits alone give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

TEST(NameMatching, BoundedDistanceAgreesWithTheFullTable) {
  // The fixed seed gives the same pairs on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // A small alphabet, so that near pairs and swaps are common.
  const auto word = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('A' + random() % 4));
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string a = word(random() % 9);
    std::string b = a;
    // Up to three random edits of a.
    for (int edits = random() % 4; edits > 0; --edits) {
      // An empty b has no position to draw, and a remainder by zero is undefined; of the edits
      // below, just the insertion changes an empty string.
      const std::size_t at = b.empty() ? 0 : random() % b.size();
      switch (random() % 4) {
        case 0:
          b.insert(b.begin() + at, static_cast<char>('A' + random() % 4));
          break;
        case 1:
          if (!b.empty()) b.erase(at, 1);
          break;
        case 2:
          if (!b.empty()) b[at] = static_cast<char>('A' + random() % 4);
          break;
        default:
          if (at + 1 < b.size()) std::swap(b[at], b[at + 1]);
          break;
      }
    }
    const int limit = static_cast<int>(random() % 4);
    // Beyond the limit the exact distance is not reported: a true distance of 3 under limit 1 must
    // come back as 2.
    const int expected = std::min(referenceDistance(a, b), limit + 1);
    ASSERT_EQ(boundedDistance(a, b, limit), expected) << a << " / " << b << " limit " << limit;
  }
}

TEST(NameMatching, AllowanceGrowsWithLength) {
  // Three letters must match exactly; the steps to one and two edits lie at lengths 4 and 6.
  EXPECT_EQ(misspellingAllowance(3), 0);
  EXPECT_EQ(misspellingAllowance(4), 1);
  EXPECT_EQ(misspellingAllowance(5), 1);
  EXPECT_EQ(misspellingAllowance(6), 2);
}

}  // namespace
}  // namespace qvxhost
