#include "common/normalize_name.h"

#include <cstring>
#include <string_view>

#include "common/ascii.h"

namespace qvx::internal {
std::string normalizeName(const char* text) {
  std::string result;
  appendNormalizedName(text, result);
  return result;
}

void appendNormalizedName(const char* text, std::string& out) {
  const char* begin = text;
  const char* end = text + std::strlen(text);
  while (begin < end && isSpace(*begin)) ++begin;
  while (end > begin && isSpace(end[-1])) --end;
  const std::string_view trimmed(begin, static_cast<std::size_t>(end - begin));
  if (trimmed.find("  ") == std::string_view::npos) {  // the usual case: nothing to drop
    out.append(trimmed);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + trimmed.size());
  char* next = out.data() + start;
  for (const char* p = begin; p < end; ++p) {
    // The text is trimmed, so a space here always has a token after it.
    if (*p == ' ' && p[-1] == ' ') continue;
    *next++ = *p;
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

}  // namespace qvx::internal
