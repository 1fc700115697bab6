// ASCII character rules shared by the domain keys, the builder and the
// lookups: one definition of white space, of upper-casing and of comparing
// texts without regard to letter case. Only the letters a to z and A to Z
// change case; every other byte (bytes above 127 included) is left alone.
#ifndef QVX_COMMON_ASCII_H
#define QVX_COMMON_ASCII_H

namespace qvx::internal {

// c with a to z turned into A to Z.
constexpr char upperAscii(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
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
