/*
 * Turns place names into comparable forms and measures how far apart two keys are. normalizeName
 * keeps the breaks between words, while matchKey drops them and spells out short forms, so "St.
 * Louis" and "SAINT LOUIS" both give "SAINTLOUIS". misspellingAllowance turns a key length into an
 * edit count of the kind boundedDistance takes as its limit.
 */
#include "name_matching.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "common/ascii.h"

namespace qvxcheck {
namespace {

using qvx::internal::isSpace;
using qvx::internal::upperAscii;

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The word an abbreviation stands for, or the word itself.
std::string_view expandWord(std::string_view word) {
  struct Abbreviation {
    std::string_view shortForm;
    std::string_view longForm;
  };
  static constexpr std::array<Abbreviation, 5> kAbbreviations = {
      {{"ST", "SAINT"}, {"STE", "SAINTE"}, {"FT", "FORT"}, {"MT", "MOUNT"}, {"PT", "POINT"}}};
  for (const Abbreviation& a : kAbbreviations)
    if (word == a.shortForm) return a.longForm;
  return word;
}

}  // namespace

// text must not view out, which is cleared before text is read.
void normalizeName(std::string_view text, std::string& out) {
  out.clear();
  bool pendingSpace = false;
  for (char c : text) {
    if (isSpace(c)) {
      // A space is only noted here and written before the next visible character, so runs shrink
      // to one and the ends are trimmed: "  New   york " becomes "NEW YORK".
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    out.push_back(upperAscii(c));
  }
}

std::string normalizeName(std::string_view text) {
  std::string out;
  normalizeName(text, out);
  return out;
}

void matchKey(std::string_view text, std::string& out) {
  out.clear();
  char word[8];  // a word long enough to be an abbreviation, upper-cased
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isWordCharacter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isWordCharacter(text[end])) ++end;
    const std::size_t length = end - i;
    // The table has no short form above three letters, so longer words skip the lookup and word
    // cannot overflow.
    if (length <= 3) {
      for (std::size_t k = 0; k < length; ++k) word[k] = upperAscii(text[i + k]);
      out.append(expandWord(std::string_view(word, length)));
    } else {
      for (std::size_t k = i; k < end; ++k) out.push_back(upperAscii(text[k]));
    }
    i = end;
  }
}

std::string matchKey(std::string_view text) {
  std::string out;
  matchKey(text, out);
  return out;
}

int misspellingAllowance(std::size_t keyLength) {
  if (keyLength <= 3) return 0;
  if (keyLength <= 5) return 1;
  return 2;
}

int boundedDistance(std::string_view a, std::string_view b, int limit) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int beyond = limit + 1;
  if (limit < 0) return beyond;
  // One edit changes the length by at most one, so lengths 6 and 4 with a limit of 1 give 2 at
  // once.
  if (std::abs(n - m) > limit) return beyond;
  // Three rows of the table over b: two back (for swaps), the last, this one.
  // Only the band |i - j| <= limit counts; the cell just outside each end of
  // the band is set to `beyond`, so that reading it never lowers a minimum.
  constexpr int kShortKey = 64;
  int fixed[3][kShortKey + 2];
  std::vector<int> grown;
  int* rows[3] = {fixed[0], fixed[1], fixed[2]};
  if (m > kShortKey) {
    grown.resize(3 * static_cast<std::size_t>(m + 2));
    for (int r = 0; r < 3; ++r) rows[r] = grown.data() + r * (m + 2);
  }
  int* older = rows[0];
  int* previous = rows[1];
  int* current = rows[2];
  for (int j = 0; j <= std::min(m, limit); ++j) previous[j] = j;
  if (limit + 1 <= m) previous[limit + 1] = beyond;
  for (int i = 1; i <= n; ++i) {
    const int from = std::max(1, i - limit);
    const int to = std::min(m, i + limit);
    current[from - 1] = i <= limit ? i : beyond;
    if (to + 1 <= m) current[to + 1] = beyond;
    int rowMinimum = current[from - 1];
    const char ai = a[i - 1];
    for (int j = from; j <= to; ++j) {
      const char bj = b[j - 1];
      int best =
          std::min({previous[j - 1] + (ai == bj ? 0 : 1), previous[j] + 1, current[j - 1] + 1});
      // Two swapped neighbours cost one edit: for AB and BA the last cell takes older[0] + 1 = 1,
      // where the other moves give 2.
      if (i > 1 && j > 1 && ai == b[j - 2] && a[i - 2] == bj)
        best = std::min(best, older[j - 2] + 1);
      current[j] = std::min(best, beyond);
      rowMinimum = std::min(rowMinimum, current[j]);
    }
    // Later rows cannot fall below this minimum, not even by a swap: it adds one to the row
    // before, whose minimum is at most one lower.
    if (rowMinimum > limit) return beyond;
    int* spare = older;
    older = previous;
    previous = current;
    current = spare;
  }
  // The rows rotate after each pass, so previous is now row n, or row 0 when a is empty.
  return std::min(previous[m], beyond);
}

}  // namespace qvxcheck
