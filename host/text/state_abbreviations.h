// state_abbreviations.h: the state abbreviations people write in address
// lists ("Calif.", "Mass.", "Penn.", "Fla.", "D.C.", "N. Dak."), with the
// two-letter code each stands for.
//
// One table, kStateAbbreviations in state_abbreviations.cc, holds them all.
// A text is matched by its letters alone, in any case: periods and spaces are
// ignored, so "n. dak" and "N.Dak." are the same abbreviation. Two-letter
// codes and full state names are not in the table: the library reads those.
#ifndef QVX_HOST_TEXT_STATE_ABBREVIATIONS_H
#define QVX_HOST_TEXT_STATE_ABBREVIATIONS_H

#include <string>
#include <string_view>

namespace qvxhost {

// The two-letter code (upper case) that text abbreviates: an entry of the
// table, or the two letters of a code written with periods ("N.Y."), which
// the caller checks against the index. Empty when text is neither.
std::string stateOfAbbreviation(std::string_view text);

}  // namespace qvxhost

#endif  // QVX_HOST_TEXT_STATE_ABBREVIATIONS_H
