// ASCII character rules shared by the domain keys, the builder, the lookups
// and the host layer: one definition of digits, letters, white space, of
// upper-casing and of comparing
// texts without regard to letter case. Only the letters a to z and A to Z
// change case; every other byte (bytes above 127 included) is left alone.
#ifndef QVX_COMMON_ASCII_H
#define QVX_COMMON_ASCII_H

#include <string_view>

namespace qvx::internal {

// c with a to z turned into A to Z.
constexpr char upperAscii(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The ASCII digits 0 to 9.
constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The ASCII letters a to z and A to Z; no other byte is a letter.
constexpr bool isLetter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Two ASCII letters, any case: the shape of a state code.
constexpr bool isTwoLetters(std::string_view text) noexcept {
  return text.size() == 2 && isLetter(text[0]) && isLetter(text[1]);
}

// The control bytes 0x00 to 0x1F and 0x7F, which no stored text holds.
constexpr bool isControl(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// White space as the C locale's isspace sees it: space, \t \n \v \f \r.
constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whole zero-terminated texts equal once both are upper-cased.
// REQUIRES: a and b are zero-terminated.
constexpr bool equalIgnoringCase(const char* a, const char* b) noexcept {
  for (;; ++a, ++b) {
    if (upperAscii(*a) != upperAscii(*b)) return false;
    if (*a == '\0') return true;
  }
}

}  // namespace qvx::internal

#endif  // QVX_COMMON_ASCII_H
