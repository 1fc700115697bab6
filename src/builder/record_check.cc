/*
 * Validates the date and the records that a source delivers in two passes, and turns the first
 * unacceptable one into a report followed by an exception. The passes share state: requireScanned
 * collects the city states that requireLoaded then looks up, so the first pass must be complete
 * before the second begins. Each record of the second pass goes through requireLoaded before
 * requireNewZip, which marks its ZIP number as used. Marks are not cleared, so one object serves
 * one build.
 */
#include "builder/record_check.h"

#include <cstdio>
#include <cstring>

#include "builder/progress.h"
#include "common/failure.h"
#include "common/normalize_name.h"
#include "common/stored_text.h"
#include "common/zip_key_converter.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

// Characters of a text shown in a report; a longer text is cut and ends in
// "...". With it a whole report stays below 256 bytes.
constexpr std::size_t kShownCharacters = 32;

// text in double quotes, bytes outside 0x20 to 0x7E (and \ and ") escaped.
std::string quoted(const char* text) {
  // A null text has no quotes, which tells it apart from a text that reads (null).
  if (text == nullptr) return "(null)";
  std::string shown;
  std::size_t i = 0;
  for (; text[i] != '\0'; ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    char escaped[8] = {static_cast<char>(c), '\0'};
    if (c < 0x20 || c > 0x7E || c == '\\' || c == '"') {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    }
    // An escape counts as four characters and is kept whole or left out: after 31 plain characters
    // a line feed would make 35, so the text is cut before it.
    if (shown.size() + std::strlen(escaped) > kShownCharacters) break;
    shown += escaped;
  }
  return "\"" + shown + (text[i] != '\0' ? "...\"" : "\"");
}

// Index of a state of two ASCII letters in a 26 x 26 table.
std::size_t stateIndex(const char* state) {
  // Setting bit 0x20 folds case, so "NY" and "ny" both give 13 * 26 + 24 = 362. Callers check
  // isStateText first; other bytes could give an index outside the table.
  const auto letter = [](char c) { return static_cast<std::size_t>((c | 0x20) - 'a'); };
  return letter(state[0]) * 26 + letter(state[1]);
}

}  // namespace

void RecordCheck::refuse(const std::string& text, std::uint32_t number) const {
  ProgressInfo info;
  info.text = text.c_str();
  // Number 0, used for the date and the source, gives 0; record 50 of 200 gives 0.25. A source
  // that delivers more records than total cannot push the fraction above 1.
  info.fraction = total_ == 0 || number > total_
                      ? 0.0f
                      : static_cast<float>(static_cast<double>(number) / total_);
  // info.text borrows the buffer of text, so the report has to come before the throw ends its
  // lifetime.
  report(progress_, info);
  throw UserError();
}

void RecordCheck::refuseRecord(std::uint32_t number, const char* zip5, const char* city,
                               const char* cityState, const std::string& reason) const {
  refuse(std::string(kRefusedPrefix) + "record " + std::to_string(number) + " (ZIP code " +
             quoted(zip5) + ", city " + quoted(city) + ", state " + quoted(cityState) +
             "): " + reason,
         number);
}

void RecordCheck::refuseSource(const std::string& reason) const {
  refuse(std::string(kRefusedPrefix) + "source: " + reason, 0);
}

void RecordCheck::requireDate(const DataDate& date) const {
  if (isCalendarDate(date)) return;
  refuse(std::string(kRefusedPrefix) + "date: " + std::to_string(date.year) + "-" +
             std::to_string(date.month) + "-" + std::to_string(date.day) +
             " is not a calendar day of the years 1 to 9999",
         0);
}

void RecordCheck::requireCity(std::uint32_t number, const char* zip5, const char* city,
                              const char* cityState, std::string& normalizedCity) const {
  // The checks apply to the normalized name, not the raw one. city must not be null here; both
  // callers refuse that first.
  normalizedCity.clear();
  appendNormalizedName(city, normalizedCity);
  if (normalizedCity.empty()) refuseRecord(number, zip5, city, cityState, "the city is empty");
  if (!isCityText(normalizedCity.data(), normalizedCity.size())) {
    refuseRecord(number, zip5, city, cityState,
                 "the city holds a control byte (0x00 to 0x1F or 0x7F)");
  }
}

void RecordCheck::requireScanned(std::uint32_t number, const char* cityState, const char* city,
                                 std::string& normalizedCity) {
  if (cityState == nullptr || city == nullptr) {
    refuseRecord(number, nullptr, city, cityState, "a text is missing (null)");
  }
  if (!isStateText(cityState)) {
    refuseRecord(number, nullptr, city, cityState, "the state is not two ASCII letters");
  }
  requireCity(number, nullptr, city, cityState, normalizedCity);
  const std::size_t state = stateIndex(cityState);
  if (cityStates_.test(state)) return;
  cityStates_.set(state);
  // Counted only when a state is new, and after its bit is set, so exactly kMaxStates states pass
  // and the next one is refused.
  if (cityStates_.count() > kMaxStates) {
    refuseRecord(number, nullptr, city, cityState,
                 "more than " + std::to_string(kMaxStates) + " states");
  }
}

void RecordCheck::requireLoaded(std::uint32_t number, const char* zipState, const char* cityState,
                                const char* city, const char* zip5,
                                std::string& normalizedCity) const {
  // Comes first because the checks below read through these pointers.
  if (zipState == nullptr || cityState == nullptr || city == nullptr || zip5 == nullptr) {
    refuseRecord(number, zip5, city, cityState, "a text is missing (null)");
  }
  if (!isZipText(zip5)) {
    refuseRecord(number, zip5, city, cityState, "the ZIP code is not five ASCII digits");
  }
  if (!isStateText(cityState)) {
    refuseRecord(number, zip5, city, cityState, "the state is not two ASCII letters");
  }
  if (!isStateText(zipState)) {
    refuseRecord(number, zip5, city, cityState,
                 "the ZIP code's own state " + quoted(zipState) + " is not two ASCII letters");
  }
  // The letters were checked just above, which keeps stateIndex within the table.
  if (!cityStates_.test(stateIndex(zipState))) {
    refuseRecord(number, zip5, city, cityState,
                 "the ZIP code's own state " + quoted(zipState) + " is the state of no city");
  }
  requireCity(number, zip5, city, cityState, normalizedCity);
}

std::uint32_t RecordCheck::requireNewZip(std::uint32_t number, const char* zip5, const char* city,
                                         const char* cityState) {
  std::uint32_t zip = 0;
  ZipKeyConverter().parse(zip5, zip);
  if (zips_.test(zip)) refuseRecord(number, zip5, city, cityState, "the ZIP code occurs twice");
  zips_.set(zip);
  return zip;
}

}  // namespace qvx::internal
