#include "common/stored_text.h"

#include <chrono>

namespace qvx::internal {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool isZipText(const char* text) {
  for (int i = 0; i < 5; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return text[5] == '\0';
}

bool isStateText(const char* text) {
  return isAsciiLetter(text[0]) && isAsciiLetter(text[1]) && text[2] == '\0';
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
