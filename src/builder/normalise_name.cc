#include "builder/normalise_name.h"

#include <cstring>

namespace qvx::internal {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string NormaliseName(const char* text) {
  std::string result;
  AppendNormalisedName(text, result);
  return result;
}

void AppendNormalisedName(const char* text, std::string& out) {
  const char* begin = text;
  const char* end = text + std::strlen(text);
  while (begin < end && isSpace(*begin)) ++begin;
  while (end > begin && isSpace(end[-1])) --end;
  out.reserve(out.size() + static_cast<std::size_t>(end - begin));
  for (const char* p = begin; p < end; ++p) {
    // The text is trimmed, so a space here always has a token after it.
    if (*p == ' ' && p[-1] == ' ') continue;
    out.push_back(*p);
  }
}

}  // namespace qvx::internal
