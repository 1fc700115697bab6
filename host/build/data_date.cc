/*
 * Reads, checks and prints data dates. parseDataDate tests the form first and the calendar second,
 * and dataDateFault repeats those two tests in that order to say which one failed. Dates taken
 * from a clock or a file time come through localDateOf.
 */
#include "host/build/data_date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qvxhost {
namespace {

// The value of text[from, from + count) as decimal digits, or -1.
int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  // The caller must make sure the range lies inside text; hasDateForm checks the length first for
  // that.
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool hasDateForm(std::string_view text) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && digitsAt(text, 0, 4) >= 0 &&
         digitsAt(text, 5, 2) >= 0 && digitsAt(text, 8, 2) >= 0;
}

}  // namespace

std::optional<qvx::DataDate> parseDataDate(std::string_view text) {
  if (!hasDateForm(text)) return std::nullopt;
  const int year = digitsAt(text, 0, 4);
  const int month = digitsAt(text, 5, 2);
  const int day = digitsAt(text, 8, 2);
  if (year < 1 || month < 1 || day < 1) return std::nullopt;
  // The calendar type knows month lengths and leap years: 2024-02-29 passes ok(), 2023-02-29 does
  // not.
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return qvx::DataDate{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                       static_cast<std::uint16_t>(year)};
}

std::string dataDateFault(std::string_view text) {
  if (!hasDateForm(text)) return "is not of the form YYYY-MM-DD";
  if (!parseDataDate(text)) return "names no day of the calendar";
  return "";
}

qvx::DataDate today() { return localDateOf(std::time(nullptr)); }

qvx::DataDate localDateOf(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  // tm counts months from 0 and years from 1900: tm_mon 1 and tm_year 124 give February 2024.
  return qvx::DataDate{static_cast<std::uint8_t>(local.tm_mday),
                       static_cast<std::uint8_t>(local.tm_mon + 1),
                       static_cast<std::uint16_t>(local.tm_year + 1900)};
}

std::string formatDataDate(const qvx::DataDate& date) {
  // Room for the widest field values too: 65535-255-255 takes 13 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date.year),
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
  return text;
}

}  // namespace qvxhost
