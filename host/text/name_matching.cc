#include "host/text/name_matching.h"

#include <algorithm>
#include <array>

#include "common/ascii.h"
#include "host/text/accent_folding.h"
#include "query/lookup_texts.h"

namespace qvxhost {
namespace {

using qvx::internal::upperAscii;

bool isWordCharacter(char c) { return qvx::internal::isLetter(c) || qvx::internal::isDigit(c); }

// The word an abbreviation stands for, or the word itself.
std::string_view expandWord(std::string_view word) {
  struct Abbreviation {
    std::string_view shortForm;
    std::string_view longForm;
  };
  static constexpr std::array<Abbreviation, 5> kAbbreviations = {
      {{"ST", "SAINT"}, {"STE", "SAINTE"}, {"FT", "FORT"}, {"MT", "MOUNT"}, {"PT", "POINT"}}};
  for (const Abbreviation& a : kAbbreviations)
    if (word == a.shortForm) return a.longForm;
  return word;
}

}  // namespace

void normalizeName(std::string_view text, std::string& out) {
  // The library reads a zero-terminated text: one with a NUL inside is read
  // up to it, as every lookup would read it (the checker refuses such a row
  // before it gets here).
  text = text.substr(0, text.find('\0'));
  // A city name fits the stack; a longer text takes the heap.
  char shortCopy[64];
  std::string longCopy;
  const char* terminated = shortCopy;
  if (text.size() < sizeof shortCopy) {
    text.copy(shortCopy, text.size());
    shortCopy[text.size()] = '\0';
  } else {
    longCopy.assign(text);
    terminated = longCopy.c_str();
  }
  qvx::internal::readCityText(terminated, out);
  for (char& c : out) c = upperAscii(c);
}

std::string normalizeName(std::string_view text) {
  std::string out;
  normalizeName(text, out);
  return out;
}

void matchKey(std::string_view accented, std::string& out) {
  out.clear();
  // Only bytes from 0x80 up can start an accented letter: a plain ASCII
  // name (nearly every row) is read as it is, without a folded copy.
  std::string folded;
  std::string_view text = accented;
  if (std::any_of(accented.begin(), accented.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    foldAccents(accented, folded);
    text = folded;
  }
  char word[8];  // a word long enough to be an abbreviation, upper-cased
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isWordCharacter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isWordCharacter(text[end])) ++end;
    const std::size_t length = end - i;
    if (length <= 3) {
      for (std::size_t k = 0; k < length; ++k) word[k] = upperAscii(text[i + k]);
      out.append(expandWord(std::string_view(word, length)));
    } else {
      for (std::size_t k = i; k < end; ++k) out.push_back(upperAscii(text[k]));
    }
    i = end;
  }
}

std::string matchKey(std::string_view text) {
  std::string out;
  matchKey(text, out);
  return out;
}

int misspellingAllowance(std::size_t keyLength) {
  if (keyLength <= 3) return 0;
  if (keyLength <= 5) return 1;
  return 2;
}

}  // namespace qvxhost
