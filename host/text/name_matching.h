// name_matching.h: the text forms in which the checker compares names.
//
// Three forms, each built from the one before:
// - the normal form, as the lookups compare: the library's city normal form
//   (white space trimmed at both ends, inner runs of spaces made one space;
//   qvxconv.h) with ASCII letters upper-cased ("  st.  louis " gives
//   "ST. LOUIS");
// - the match key, which ignores how a name is written: accented Latin
//   letters read as their base letters (accent_folding.h), every character that
//   is not a letter or digit separates words, the abbreviations ST, STE, FT,
//   MT and PT become SAINT, SAINTE, FORT, MOUNT and POINT, and the words are
//   joined without spaces ("ST. LOUIS", "Saint-Louis" and "SAINTLOUIS" all
//   give "SAINTLOUIS"; "Cañon City" gives "CANONCITY");
// - the distance between two match keys, for misspellings (edit_distance.h).
#ifndef QVX_HOST_TEXT_NAME_MATCHING_H
#define QVX_HOST_TEXT_NAME_MATCHING_H

#include <string>
#include <string_view>

#include "host/text/edit_distance.h"

namespace qvxhost {

// Writes the normal form of text into out (replacing what was there).
void normalizeName(std::string_view text, std::string& out);
std::string normalizeName(std::string_view text);

// Writes the match key of text (any form) into out (replacing what was there).
void matchKey(std::string_view text, std::string& out);
std::string matchKey(std::string_view text);

// The largest distance at which a key of this length still counts as a small
// misspelling: 0 up to 3 characters, 1 up to 5, else 2.
int misspellingAllowance(std::size_t keyLength);

}  // namespace qvxhost

#endif  // QVX_HOST_TEXT_NAME_MATCHING_H
