// The ASCII rules of the companion's texts: what a stored text may hold, and
// how a name asked for is matched (letter case of a to z ignored, white space
// around it ignored), as the index matches city names.
#ifndef QVX_HOST_GEO_GEO_TEXT_H
#define QVX_HOST_GEO_GEO_TEXT_H

#include <string>
#include <string_view>

namespace qvxhost::geo {

inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

// A stored text holds no control bytes (0x00 to 0x1F, 0x7F).
inline bool hasControlBytes(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// Two ASCII letters, upper-cased; empty when text is not that.
inline std::string stateCodeOf(std::string_view text) {
  text = trimSpace(text);
  if (text.size() != 2) return {};
  std::string code{upperAscii(text[0]), upperAscii(text[1])};
  for (char c : code) {
    if (c < 'A' || c > 'Z') return {};
  }
  return code;
}

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GEO_TEXT_H
