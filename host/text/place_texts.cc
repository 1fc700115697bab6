/*
 * Splits and joins typed words, normalizes ZIP, city, state and point texts, and turns ZIP numbers
 * back into text. The state path runs from canonicalState through stateCodeOf, which normalizes
 * the text with canonicalCity and then asks the StateNameDirectory. No function here keeps
 * anything between calls. canonicalZip does no checking of its own, so the library must have
 * accepted its text first.
 */
#include "host/text/place_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/ascii.h"
#include "host/text/name_matching.h"
#include "query/lookup_texts.h"

namespace qvxhost {
namespace {

using qvx::internal::isDigit;
using qvx::internal::isSpace;
using qvx::internal::isTwoLetters;

std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string joinWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

void splitCityAndState(qvx::StateNameDirectory& names, const std::vector<std::string>& words,
                       std::string& city, std::string& state) {
  std::size_t stateWords = 1;
  // Starting at size() - 1 leaves at least one word for the city, and counting down makes the
  // longest name win. For New York New York, "York New York" is no state but "New York" is, so the
  // city is "New York" too. The two-word precondition also keeps the unsigned start value from
  // wrapping.
  for (std::size_t count = words.size() - 1; count > 1; --count) {
    const std::vector<std::string> tail(words.end() - static_cast<std::ptrdiff_t>(count),
                                        words.end());
    const char* code = nullptr;
    if (names.CodeOfName(trimmed(joinWords(tail)).c_str(), &code)) {
      stateWords = count;
      break;
    }
  }
  const auto cut = words.end() - static_cast<std::ptrdiff_t>(stateWords);
  city = joinWords(std::vector<std::string>(words.begin(), cut));
  state = joinWords(std::vector<std::string>(cut, words.end()));
}

std::string canonicalZip(std::string_view acceptedText, std::string& typedDigits) {
  const std::string text = trimmed(std::string(acceptedText));
  const std::size_t digits =
      static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), isDigit) - text.begin());
  // Nine digits are a ZIP code and its extension without a separator.
  typedDigits = text.substr(0, digits == 9 ? 5 : digits);
  // Guards the unsigned subtraction below: "2134" has four digits and gets 5 - 4 = 1 zero.
  if (typedDigits.size() >= 5) return typedDigits;
  return std::string(5 - typedDigits.size(), '0') + typedDigits;
}

std::string canonicalZip(std::string_view acceptedText) {
  std::string typedDigits;
  return canonicalZip(acceptedText, typedDigits);
}

std::string canonicalCity(const std::string& text) { return normalizeName(text); }

bool isStateCodeForm(std::string_view text) { return isTwoLetters(text); }

std::optional<std::string> stateCodeOf(qvx::StateNameDirectory& names, const std::string& text) {
  const std::string state = canonicalCity(text);
  const char* found = nullptr;
  if (isTwoLetters(state)) {
    // found receives the state's name here, which is not needed: the normalized text already is
    // the code.
    if (!names.NameOfCode(state.c_str(), &found)) return std::nullopt;
    return state;
  }
  if (!names.CodeOfName(state.c_str(), &found)) return std::nullopt;
  return std::string(found);
}

std::string canonicalState(qvx::StateNameDirectory& names, const std::string& text) {
  return stateCodeOf(names, text).value_or(canonicalCity(text));
}

std::optional<std::uint32_t> zipNumberOf(std::string_view text) {
  // c_str() is read only up to the first NUL, so digits before one would otherwise pass as the
  // whole text.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  std::uint32_t number = 0;
  if (!qvx::internal::readZipText(terminated.c_str(), number)) return std::nullopt;
  return number;
}

std::string zipText(std::uint32_t number) {
  std::string text(5, '0');
  // Fills from the right: 501 writes 1, 0, 5 and then two zeros, giving "00501".
  for (int i = 4; i >= 0; --i, number /= 10) text[i] = static_cast<char>('0' + number % 10);
  return text;
}

namespace {

std::optional<double> degreesOf(std::string_view text, double limit) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "34.09N" or a second comma. NaN makes both range
  // comparisons false, so isfinite has to catch it.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value) || value < -limit || value > limit)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<PointText> readPointText(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> latitude = degreesOf(text.substr(0, comma), 90);
  const std::optional<double> longitude = degreesOf(text.substr(comma + 1), 180);
  if (!latitude || !longitude) return std::nullopt;
  return PointText{*latitude, *longitude};
}

}  // namespace qvxhost
