/*
 * Splits a request target at its first '?', then at each '&' and the first '=' of a pair, and
 * percent-decodes each piece only after the split. An escaped delimiter therefore stays data:
 * "a=1%262" gives a the value "1&2".
 */
#include "serve/request_target.h"

namespace qvxtool {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecoded(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A truncated escape such as "%4" fails the length test and is copied as it stands.
    if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      // Output is not scanned again: "%2541" yields "%41", and "%2B" a plus even when plusIsSpace.
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
  }
  return out;
}

void readRequestTarget(std::string_view target, HttpRequest& request) {
  const std::size_t question = target.find('?');
  request.path = percentDecoded(target.substr(0, question), false);
  request.query.clear();
  if (question == std::string_view::npos) return;
  std::string_view rest = target.substr(question + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    // "a=b=c" has the value "b=c".
    const std::size_t equals = pair.find('=');
    const std::string_view name = pair.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    request.query[percentDecoded(name, true)] = percentDecoded(value, true);
  }
}

}  // namespace qvxtool
