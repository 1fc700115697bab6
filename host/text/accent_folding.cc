#include "host/text/accent_folding.h"

#include <array>

namespace qvxhost {
namespace {

constexpr char32_t kFirst = 0xC0;
constexpr char32_t kLast = 0x17F;

// The base letters of U+00C0 to U+017F, in order; null for the two signs of
// that range that are not letters (the multiplication and division signs).
constexpr std::array<const char*, kLast - kFirst + 1> kBase = {
    // U+00C0
    "A",
    "A",
    "A",
    "A",
    "A",
    "A",
    "AE",
    "C",
    "E",
    "E",
    "E",
    "E",
    "I",
    "I",
    "I",
    "I",
    // U+00D0
    "D",
    "N",
    "O",
    "O",
    "O",
    "O",
    "O",
    nullptr,
    "O",
    "U",
    "U",
    "U",
    "U",
    "Y",
    "TH",
    "ss",
    // U+00E0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    // U+00F0
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    nullptr,
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "y",
    // U+0100
    "A",
    "a",
    "A",
    "a",
    "A",
    "a",
    "C",
    "c",
    "C",
    "c",
    "C",
    "c",
    "C",
    "c",
    "D",
    "d",
    // U+0110
    "D",
    "d",
    "E",
    "e",
    "E",
    "e",
    "E",
    "e",
    "E",
    "e",
    "E",
    "e",
    "G",
    "g",
    "G",
    "g",
    // U+0120
    "G",
    "g",
    "G",
    "g",
    "H",
    "h",
    "H",
    "h",
    "I",
    "i",
    "I",
    "i",
    "I",
    "i",
    "I",
    "i",
    // U+0130
    "I",
    "i",
    "IJ",
    "ij",
    "J",
    "j",
    "K",
    "k",
    "k",
    "L",
    "l",
    "L",
    "l",
    "L",
    "l",
    "L",
    // U+0140
    "l",
    "L",
    "l",
    "N",
    "n",
    "N",
    "n",
    "N",
    "n",
    "n",
    "N",
    "n",
    "O",
    "o",
    "O",
    "o",
    // U+0150
    "O",
    "o",
    "OE",
    "oe",
    "R",
    "r",
    "R",
    "r",
    "R",
    "r",
    "S",
    "s",
    "S",
    "s",
    "S",
    "s",
    // U+0160
    "S",
    "s",
    "T",
    "t",
    "T",
    "t",
    "T",
    "t",
    "U",
    "u",
    "U",
    "u",
    "U",
    "u",
    "U",
    "u",
    // U+0170
    "U",
    "u",
    "U",
    "u",
    "W",
    "w",
    "Y",
    "y",
    "Y",
    "Z",
    "z",
    "Z",
    "z",
    "Z",
    "z",
    "s",
};

// The base letters of the two-byte sequence at text[i], or null.
const char* baseAt(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return nullptr;
  const auto lead = static_cast<unsigned char>(text[i]);
  const auto next = static_cast<unsigned char>(text[i + 1]);
  if (lead < 0xC3 || lead > 0xC5 || (next & 0xC0) != 0x80) return nullptr;
  const char32_t code = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
  if (code < kFirst || code > kLast) return nullptr;
  return kBase[code - kFirst];
}

}  // namespace

void foldAccents(std::string_view text, std::string& out) {
  // The bytes before the first that can start an accented letter are copied
  // at once.
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0xC3) ++i;
  out.assign(text.substr(0, i));
  for (; i < text.size(); ++i) {
    if (const char* base = baseAt(text, i)) {
      out += base;
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
}

bool hasAccents(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (baseAt(text, i) != nullptr) return true;
  return false;
}

}  // namespace qvxhost
