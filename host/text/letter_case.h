// letter_case.h: the letter case a list writes its names in, so that a
// corrected name is written back the way the list writes the others: upper
// case in, upper case out; title case in, title case out.
//
// Only ASCII letters have a case here; other bytes are kept as they are.
#ifndef QVX_HOST_TEXT_LETTER_CASE_H
#define QVX_HOST_TEXT_LETTER_CASE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvxhost {

enum class LetterCase { kUpper, kLower, kTitle };

// The case of text: kUpper when it has no lower-case letter, kLower when it
// has no upper-case one, else kTitle; nothing when it has no letter.
std::optional<LetterCase> letterCaseOf(std::string_view text);

// text written in a case: kTitle upper-cases each word's first letter and
// lower-cases the rest (a word is a run of letters, digits and apostrophes).
std::string inLetterCase(std::string_view text, LetterCase letterCase);

// The cases of the names of one list, counted as its rows come: the most
// common case so far, the latest name's on a tie.
class LetterCaseTally {
 public:
  void add(std::string_view text);
  // kUpper before any name with letters was added.
  LetterCase common() const;

 private:
  std::uint64_t counts_[3] = {0, 0, 0};
  LetterCase latest_ = LetterCase::kUpper;
};

}  // namespace qvxhost

#endif  // QVX_HOST_TEXT_LETTER_CASE_H
