// ZipKeyConverter: ZIP code text to ZIP number and back to five digits.
//
// A ZIP number is the ZIP code text read as a decimal number (NumberKey). The
// object holds no data; any thread may use it.
#ifndef QVX_COMMON_ZIP_KEY_CONVERTER_H
#define QVX_COMMON_ZIP_KEY_CONVERTER_H

#include <cstdint>

namespace qvx::internal {

// format's buffer: five digits and the terminator.
inline constexpr std::uint32_t kZipTextSize = 6;

class ZipKeyConverter {
 public:
  // NumberKey::Parse of text; never fails (text that is not a number gives
  // 0). Returns 1. REQUIRES: text is zero-terminated.
  int parse(const char* text, std::uint32_t& zip) const;

  // The number as exactly five characters, zero-padded on the left, and a
  // terminator. Returns 1, or 0 with out untouched when the number's text
  // (as NumberKey::Format writes it) is longer than five characters.
  // REQUIRES: out holds kZipTextSize bytes.
  int format(const std::uint32_t* zip, char* out) const;
};

}  // namespace qvx::internal

#endif  // QVX_COMMON_ZIP_KEY_CONVERTER_H
