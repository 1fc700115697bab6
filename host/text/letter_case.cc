/*
 * Finds the case a text is written in, rewrites a text in a given case, and tallies the cases of
 * many texts so that the winner can be handed to inLetterCase.
 */
#include "host/text/letter_case.h"

#include "common/ascii.h"

namespace qvxhost {

using qvx::internal::isDigit;
using qvx::internal::isLetter;
using qvx::internal::upperAscii;

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::optional<LetterCase> letterCaseOf(std::string_view text) {
  bool upper = false;
  bool lower = false;
  for (char c : text) {
    upper |= c >= 'A' && c <= 'Z';
    lower |= c >= 'a' && c <= 'z';
    if (upper && lower) break;  // title case (or mixed): nothing later changes it
  }
  // Must come first: "123" has neither case and would otherwise pass as kUpper, and be counted by
  // the tally.
  if (!upper && !lower) return std::nullopt;
  if (!lower) return LetterCase::kUpper;
  if (!upper) return LetterCase::kLower;
  return LetterCase::kTitle;
}

std::string inLetterCase(std::string_view text, LetterCase letterCase) {
  std::string out(text);
  bool inWord = false;
  std::size_t wordLength = 0;
  for (char& c : out) {
    // inWord still describes the preceding character here, so a word's first letter escapes
    // lowering.
    const bool lowerIt =
        letterCase == LetterCase::kLower || (letterCase == LetterCase::kTitle && inWord);
    if (isLetter(c)) c = lowerIt ? lowerAscii(c) : upperAscii(c);
    // An apostrophe after one letter opens a word of its own (O'Fallon,
    // D'Iberville); after more it is inside one (Martha's).
    const bool elision = c == '\'' && wordLength == 1;
    // Bytes from 0x80 up carry a word on but never open one: the ON of "CAÑON" is lowered.
    inWord = !elision && (isLetter(c) || isDigit(c) || c == '\'' ||
                          (inWord && static_cast<unsigned char>(c) >= 0x80));
    wordLength = inWord ? wordLength + 1 : 0;
  }
  return out;
}

void LetterCaseTally::add(std::string_view text) {
  if (const std::optional<LetterCase> found = letterCaseOf(text)) {
    ++counts_[static_cast<int>(*found)];
    latest_ = *found;
  }
}

LetterCase LetterCaseTally::common() const {
  // Starting from latest_ with a strict comparison lets the latest case win ties: upper 2, title
  // 2, latest title gives kTitle.
  LetterCase best = latest_;
  for (int c = 0; c < 3; ++c)
    if (counts_[c] > counts_[static_cast<int>(best)]) best = static_cast<LetterCase>(c);
  return best;
}

}  // namespace qvxhost
