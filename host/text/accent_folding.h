// accent_folding.h: letters that differ only by an accent read as one letter
// when names are matched ("Cañon City" is "CANON CITY").
//
// Folding is for the match only: a name shown or written back keeps its
// accents. The folded letters are the Latin ones of UTF-8's two-byte range
// U+00C0 to U+017F (Latin-1 Supplement and Latin Extended-A); each becomes its
// base letter or letters ("Ñ" is "N", "é" is "e", "ß" is "ss", "Œ" is "OE"),
// keeping its case. Every other byte, valid UTF-8 or not, is kept as it is.
#ifndef QVX_HOST_TEXT_ACCENT_FOLDING_H
#define QVX_HOST_TEXT_ACCENT_FOLDING_H

#include <string>
#include <string_view>

namespace qvxhost {

// Writes text with its accented Latin letters folded into out (replacing what
// was there).
void foldAccents(std::string_view text, std::string& out);

// True when text holds a letter that foldAccents changes.
bool hasAccents(std::string_view text);

}  // namespace qvxhost

#endif  // QVX_HOST_TEXT_ACCENT_FOLDING_H
