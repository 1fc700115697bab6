#include "common/stored_text.h"

#include <chrono>
#include <cstring>

#include "common/ascii.h"

namespace qvx::internal {
namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Some byte of word is not a city byte: below 0x20, or 0x7F. Each test is
// exact for the word as a whole (a borrow can mark a byte above one that is
// found, never a word without one).
bool holdsControlByte(std::uint64_t word) {
  const std::uint64_t below = (word - kEveryByte * 0x20) & ~word & kHighBits;
  const std::uint64_t del = word ^ (kEveryByte * 0x7F);
  const std::uint64_t deleted = (del - kEveryByte) & ~del & kHighBits;
  return (below | deleted) != 0;
}

}  // namespace

bool isZipText(const char* text) {
  for (int i = 0; i < 5; ++i) {
    if (!isDigit(text[i])) return false;
  }
  return text[5] == '\0';
}

bool isStateText(const char* text) {
  return isLetter(text[0]) && isLetter(text[1]) && text[2] == '\0';
}

bool isCityText(const char* text, std::size_t length) {
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    if (holdsControlByte(word)) return false;
  }
  if (i == length) return true;
  // The last one to seven bytes, in pieces of fixed size (no call to copy);
  // the bytes of the word after them pass.
  std::uint64_t word = kEveryByte * 'A';
  auto* to = reinterpret_cast<unsigned char*>(&word);
  const char* from = text + i;
  const std::size_t rest = length - i;
  if ((rest & 4) != 0) {
    std::memcpy(to, from, 4);
    to += 4;
    from += 4;
  }
  if ((rest & 2) != 0) {
    std::memcpy(to, from, 2);
    to += 2;
    from += 2;
  }
  if ((rest & 1) != 0) std::memcpy(to, from, 1);
  return !holdsControlByte(word);
}

bool isStoredCity(const char* city, std::uint32_t length) {
  if (length == 0 || city[0] == ' ' || city[length - 1] == ' ') return false;
  for (std::uint32_t i = 0; i < length; ++i) {
    const auto c = static_cast<std::uint8_t>(city[i]);
    if (!isStoredKeyByte(c) || (c == ' ' && city[i - 1] == ' ')) return false;
  }
  return true;
}

bool isCalendarDate(const DataDate& date) {
  if (date.year < 1 || date.year > 9999) return false;
  const std::chrono::year_month_day day{std::chrono::year(date.year),
                                        std::chrono::month(date.month), std::chrono::day(date.day)};
  return day.ok();
}

}  // namespace qvx::internal
