/*
 * Turns query texts into the forms the index is searched by: a number for a ZIP, two capital
 * letters for a state, a normalized string for a city. The ZIP and state readers write their
 * result only once the text is accepted.
 */
#include "query/lookup_texts.h"

#include <cstring>

#include "common/ascii.h"
#include "common/normalize_name.h"
#include "common/state_table.h"

namespace qvx::internal {
namespace {

// The number of digits at text, up to end.
std::size_t digitRun(const char* text, const char* end) {
  const char* p = text;
  while (p < end && isDigit(*p)) ++p;
  return static_cast<std::size_t>(p - text);
}

}  // namespace

bool readZipText(const char* text, std::uint32_t& zip) {
  const char* begin = text;
  const char* end = text + std::strlen(text);
  while (begin < end && isSpace(*begin)) ++begin;
  while (end > begin && isSpace(end[-1])) --end;
  const std::size_t length = static_cast<std::size_t>(end - begin);
  std::size_t digits = digitRun(begin, end);
  if (digits == 9 && length == 9) {
    digits = 5;  // ZIP+4 without its separator
  } else if (digits < 1 || digits > 5) {
    return false;
  } else if (digits != length) {
    // Only a ZIP+4 extension may follow: a separator and exactly four digits.
    const char* extension = begin + digits;
    // The length test comes first, so the separator and the four places after it exist when they
    // are read. "501-1234" passes with 3 digits and length 8; "501-123" has length 7 and is
    // refused.
    if (length != digits + 5 || (*extension != '-' && *extension != ' ') ||
        digitRun(extension + 1, end) != 4) {
      return false;
    }
  }
  // At most five digits count here, so value cannot pass 99999; "501" builds up as 5, 50, 501.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i)
    value = value * 10 + static_cast<std::uint32_t>(begin[i] - '0');
  zip = value;
  return true;
}

bool readStateText(const char* text, char code[2]) {
  // Two letters alone, the common case, need no normalizing.
  if (isLetter(text[0]) && isLetter(text[1]) && text[2] == '\0') {
    code[0] = upperAscii(text[0]);
    code[1] = upperAscii(text[1]);
    return true;
  }
  const std::string state = normalizeName(text);
  if (isTwoLetters(state)) {
    code[0] = upperAscii(state[0]);
    code[1] = upperAscii(state[1]);
    return true;
  }
  // Receives the table's code separately, so that code stays untouched when the name is unknown.
  const char* fromName = nullptr;
  if (!stateCodeOfName(state.c_str(), fromName)) return false;
  code[0] = fromName[0];
  code[1] = fromName[1];
  return true;
}

void readCityText(const char* text, std::string& out) {
  out.clear();
  appendNormalizedName(text, out);
}

}  // namespace qvx::internal
