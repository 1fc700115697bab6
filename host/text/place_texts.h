// place_texts.h: what a person types for a place (words after a command, a
// field of a form), turned into the texts the library reads, and the
// library's texts back into the canonical form every front end shows.
//
// The library alone decides whether a text is a ZIP code, a state or a city
// (qvxconv.h says how it reads them); these helpers only split and join
// words and spell accepted texts the one way the answers show them.
#ifndef QVX_HOST_TEXT_PLACE_TEXTS_H
#define QVX_HOST_TEXT_PLACE_TEXTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvxconv.h"

namespace qvxhost {

// The words joined by single spaces: `qvx states-of Beverly Hills` asks for
// "Beverly Hills" as `qvx states-of "Beverly Hills"` does.
std::string joinWords(const std::vector<std::string>& words);

// Splits the words of `qvx city` into a city and a state: the state is the
// longest run of last words that is a state name ("... New York"), else the
// last word; the words before it are the city. REQUIRES: words.size() >= 2.
void splitCityAndState(qvx::StateNameDirectory& names, const std::vector<std::string>& words,
                       std::string& city, std::string& state);

// The five digits of a ZIP text that the library accepted (did not answer
// ResultInvalidZip): "2134" gives "02134", " 90210-1234" gives "90210". The
// digits as typed go to typedDigits ("2134"), so the tool can say when it
// added leading zeros.
std::string canonicalZip(std::string_view acceptedText, std::string& typedDigits);
std::string canonicalZip(std::string_view acceptedText);

// The number of a ZIP code text, read as every lookup reads it (qvxconv.h:
// ZIP+4, nine digits, fewer than five digits padded); nullopt for any other
// text.
std::optional<std::uint32_t> zipNumberOf(std::string_view text);

// The five digits of a ZIP number. REQUIRES: number <= 99999.
std::string zipText(std::uint32_t number);

// A point typed as "LATITUDE,LONGITUDE" in decimal degrees ("34.09,-118.41",
// spaces allowed around either number): latitude in [-90, 90], longitude in
// [-180, 180]; nullopt for any other text.
struct PointText {
  double latitude = 0;
  double longitude = 0;
};
std::optional<PointText> readPointText(std::string_view text);

// A city as the answers spell it: its normal form (name_matching.h), upper
// case.
std::string canonicalCity(const std::string& text);

// True when text is two ASCII letters: the form of a state code, whether or
// not a state has it.
bool isStateCodeForm(std::string_view text);

// The one reading of a state text by every front end, as the library's
// lookups read it: white space trimmed, inner runs of spaces read as one,
// any letter case; a two-letter code of the directory, or a state name of it.
// Returns the upper-case code, or nullopt when the text names no state of
// the directory.
std::optional<std::string> stateCodeOf(qvx::StateNameDirectory& names, const std::string& text);

// A state as the answers spell it: its code (stateCodeOf) when it names a
// state; any other text in its normal form, upper case.
std::string canonicalState(qvx::StateNameDirectory& names, const std::string& text);

}  // namespace qvxhost

#endif  // QVX_HOST_TEXT_PLACE_TEXTS_H
