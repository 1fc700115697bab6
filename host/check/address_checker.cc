#include "host/check/address_checker.h"

#include <algorithm>

#include "host/check/city_directory.h"
#include "host/geo/geo_queries.h"
#include "host/text/accent_folding.h"
#include "host/text/name_matching.h"
#include "host/text/place_texts.h"
#include "host/text/state_abbreviations.h"

namespace qvxhost {
namespace {

// A reason is a fixed name, which a summary counts rows by, followed for
// some rows by ": " and words on the row; a row with several faults joins
// them with "; ".
constexpr const char* kControlByte = "control_byte";
constexpr const char* kZipMissing = "zip_missing";
constexpr const char* kZipMalformed = "zip_malformed";
constexpr const char* kZipUnknown = "zip_unknown";
constexpr const char* kZipPadded = "zip_padded";
constexpr const char* kZipShort = "zip_short";
constexpr const char* kZipBelongsElsewhere = "zip_other_place";
constexpr const char* kCityMissing = "city_missing";
constexpr const char* kCityNotInState = "city_not_in_state";
constexpr const char* kCitiesEquallyNear = "city_unclear";
constexpr const char* kStateMissing = "state_missing";
constexpr const char* kStateUnknown = "state_unknown";
constexpr const char* kLookupFailed = "lookup_failed";
constexpr const char* kCitySpelling = "city_written_differently";
constexpr const char* kCityMisspelled = "city_misspelled";
constexpr const char* kStateAbbreviated = "state_abbreviated";
constexpr const char* kStateOfZip = "state_not_of_zip";
constexpr const char* kSwapped = "swapped";
constexpr const char* kOtherName = "other_name";

std::string place(std::string_view city, std::string_view state) {
  std::string text(city);
  text += ", ";
  text += state;
  return text;
}

// "A, ST or B, ST"
std::string places(const std::vector<std::string_view>& cities, std::string_view state) {
  std::string text;
  for (std::string_view city : cities) {
    if (!text.empty()) text += " or ";
    text += place(city, state);
  }
  return text;
}

std::string joined(std::string_view reason, std::string_view more) {
  std::string text(reason);
  if (!text.empty() && !more.empty()) text += "; ";
  text += more;
  return text;
}

CheckResult invalid(std::string reason, std::string suggestion = {}) {
  CheckResult result;
  result.verdict = Verdict::kInvalid;
  result.reason = std::move(reason);
  result.suggestion = std::move(suggestion);
  return result;
}

// A fix of the fields whose corrected text is not empty.
CheckResult fixable(std::string reason, std::string_view city, std::string_view state) {
  CheckResult result;
  result.verdict = Verdict::kFixable;
  result.reason = std::move(reason);
  result.cityExpected = city;
  result.stateExpected = state;
  return result;
}

// A normal-form name with its accents folded, upper case again.
void foldedName(std::string_view name, std::string& out) {
  foldAccents(name, out);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// "a NUL", "byte 0x0A": the first control byte of text, in words; empty if none.
std::string controlByteIn(std::string_view text) {
  for (char c : text) {
    if (!isControlByte(c)) continue;
    if (c == '\0') return "a NUL";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string words = "byte 0x";
    words += kHex[(c >> 4) & 0xF];
    words += kHex[c & 0xF];
    return words;
  }
  return {};
}

std::string_view trimmedText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One to four digits: a ZIP code that lost its leading zeros, or (four
// digits) its last digit.
bool isShortZip(std::string_view text) {
  return !text.empty() && text.size() < 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk:
      return "ok";
    case Verdict::kFixable:
      return "fixable";
    case Verdict::kInvalid:
      return "invalid";
  }
  return "invalid";
}

std::string_view reasonKind(std::string_view reason) { return reason.substr(0, reason.find(": ")); }

AddressChecker::AddressChecker(qvx::Converter& converter, const qvxhost::geo::GeoFile* formerNames)
    : converter_(converter),
      formerNames_(formerNames),
      cities_(std::make_unique<CityDirectory>(converter)) {}

AddressChecker::~AddressChecker() = default;

StateReading AddressChecker::resolveState(std::string_view text, std::string& code) {
  normalizeName(text, resolveText_);
  const char* found = nullptr;
  qvx::StateNameDirectory* names = converter_.GetStateNames();
  if (resolveText_.size() == 2 && names->NameOfCode(resolveText_.c_str(), &found)) {
    code = resolveText_;
    return StateReading::kCode;
  }
  if (resolveText_.size() > 2 && names->CodeOfName(resolveText_.c_str(), &found)) {
    code = found;
    return StateReading::kName;
  }
  const std::string abbreviated = stateOfAbbreviation(resolveText_);
  if (!abbreviated.empty() && names->NameOfCode(abbreviated.c_str(), &found)) {
    code = abbreviated;
    return StateReading::kAbbreviation;
  }
  return StateReading::kUnknown;
}

CheckResult AddressChecker::check(std::string_view zip, std::string_view city,
                                  std::string_view state) {
  // A control byte is a fault of the row, never read past: the library reads
  // a text only up to a NUL.
  const std::pair<const char*, std::string_view> fields[] = {
      {"ZIP code", zip}, {"city", city}, {"state", state}};
  for (const auto& [name, text] : fields) {
    const std::string found = controlByteIn(text);
    if (!found.empty())
      return invalid(std::string(kControlByte) + ": " + found + " in the " + name);
  }
  const std::string_view zipText = trimmedText(zip);
  if (zipText.empty()) return invalid(kZipMissing);
  if (isShortZip(zipText)) return checkShortZip(zipText, city, state);
  return checkPlace(zip, city, state);
}

CheckResult AddressChecker::checkShortZip(std::string_view digits, std::string_view city,
                                          std::string_view state) {
  // Leading zeros lost to a spreadsheet: the padded code is right when the
  // rest of the row agrees with it.
  const std::string padded = std::string(5 - digits.size(), '0') + std::string(digits);
  CheckResult result = checkPlace(padded, city, state);
  if (result.verdict != Verdict::kInvalid) {
    result.verdict = Verdict::kFixable;
    result.zipExpected = padded;
    result.reason = joined(
        std::string(kZipPadded) + ": read " + std::string(digits) + " as " + padded, result.reason);
    return result;
  }
  // Four digits may instead be a code that lost its last digit.
  if (digits.size() == 4) {
    std::string code;
    const std::vector<std::string> zips = zipsOfCityStartingWith(city, state, digits, code);
    if (!zips.empty()) {
      std::string suggestion;
      for (const std::string& each : zips) suggestion += (suggestion.empty() ? "" : " or ") + each;
      return invalid(std::string(kZipShort) + ": read " + std::string(digits) +
                         " as the first four digits of a ZIP code of " +
                         place(normalizeName(city), code),
                     suggestion);
    }
  }
  return result;
}

bool AddressChecker::isFormerName() {
  if (formerNames_ == nullptr) return false;
  const std::optional<std::uint32_t> zip = zipNumberOf(zipText_);
  if (!zip) return false;
  const qvxhost::geo::OtherNamesResult names =
      qvxhost::geo::GeoQueries(*formerNames_).otherNames(*zip);
  return std::any_of(names.names.begin(), names.names.end(),
                     [&](const std::string& name) { return matchKey(name) == cityKey_; });
}

std::vector<std::string> AddressChecker::zipsOfCityStartingWith(std::string_view city,
                                                                std::string_view state,
                                                                std::string_view digits,
                                                                std::string& code) {
  std::vector<std::string> zips;
  if (resolveState(state, code) == StateReading::kUnknown) return zips;
  const StateCities* cities = cities_->state(code);
  if (cities == nullptr) return zips;
  for (std::string_view name : cities->withKey(matchKey(city))) {
    qvx::ResultCursor* cursor = nullptr;
    if (converter_.ZipCodesOfCity(std::string(name).c_str(), code.c_str(), &cursor) !=
        qvx::ResultOk)
      continue;
    for (const char* each = nullptr; cursor->Next(&each);)
      if (std::string_view(each).starts_with(digits)) zips.emplace_back(each);
  }
  std::sort(zips.begin(), zips.end());
  return zips;
}

CheckResult AddressChecker::checkPlace(std::string_view zip, std::string_view city,
                                       std::string_view state) {
  // The ZIP code decides the place; everything else is judged against it.
  zipText_.assign(zip);
  const char* text = nullptr;
  std::int32_t code = converter_.CityOfZipCode(zipText_.c_str(), &text);
  if (code == qvx::ResultInvalidZip) return invalid(kZipMalformed);
  if (code == qvx::ResultCityOfZipNotFound) return invalid(kZipUnknown);
  if (code != qvx::ResultOk)
    return invalid(std::string(kLookupFailed) + ": " + qvx::DescribeResult(code));
  zipCity_ = text;
  code = converter_.StateOfZipCode(zipText_.c_str(), &text);
  if (code != qvx::ResultOk)
    return invalid(std::string(kLookupFailed) + ": " + qvx::DescribeResult(code));
  zipState_ = text;

  // The common case first: a right row costs two lookups and two comparisons.
  normalizeName(city, cityText_);
  normalizeName(state, stateText_);
  if (cityText_ == zipCity_ && stateText_ == zipState_) return {};
  // Letters that differ only by an accent are the same letter.
  foldedName(cityText_, foldedCity_);
  foldedName(zipCity_, foldedZipCity_);
  const bool cityAsWritten = foldedCity_ == foldedZipCity_;
  const StateReading reading = resolveState(state, stateCode_);

  const std::string zipPlace = place(zipCity_, zipState_);
  if (cityText_.empty()) return invalid(kCityMissing, zipPlace);
  matchKey(cityText_, cityKey_);
  matchKey(zipCity_, zipKey_);
  const bool cityIsZips = cityAsWritten || cityKey_ == zipKey_;
  // The city to write back: none when the row's own spelling is the data's.
  const std::string_view cityFix = cityAsWritten ? std::string_view() : zipCity_;
  const char* cityReason = cityAsWritten ? "" : kCitySpelling;

  if (reading == StateReading::kUnknown) {
    if (matchKey(state) == zipKey_ && !zipKey_.empty()) {
      // The city and state columns swapped: "CA,Beverly Hills".
      std::string swappedCode;
      if (resolveState(city, swappedCode) != StateReading::kUnknown && swappedCode == zipState_) {
        return fixable(kSwapped, zipCity_, zipState_);
      }
    }
    if (stateText_.empty()) {
      // A missing state that the ZIP code and the city agree on.
      if (cityIsZips) return fixable(joined(cityReason, kStateMissing), cityFix, zipState_);
      return invalid(kStateMissing);
    }
    return invalid(std::string(kStateUnknown) + ": " + stateText_,
                   cityIsZips ? zipPlace : std::string());
  }
  // A state name is the list's own way of writing the state, not a fault; an
  // abbreviation is rewritten as the code.
  const bool abbreviated = reading == StateReading::kAbbreviation;

  if (stateCode_ != zipState_) {
    // A city of both states leaves open whether the state or the ZIP code is
    // wrong: no single correction is certain.
    const StateCities* given = cities_->state(stateCode_);
    const bool inGivenState = given != nullptr && !given->withKey(cityKey_).empty();
    if (cityIsZips && !inGivenState)
      return fixable(joined(cityReason, kStateOfZip), cityFix, zipState_);
    if (inGivenState) return invalid(std::string(kZipBelongsElsewhere) + ": " + zipPlace);
    return invalid(std::string(kCityNotInState) + ": the ZIP code belongs to " + zipPlace);
  }
  const std::string_view stateFix = abbreviated ? std::string_view(zipState_) : std::string_view();
  const char* stateReason = abbreviated ? kStateAbbreviated : "";

  if (cityIsZips) {
    if (cityAsWritten && !abbreviated) return {};
    return fixable(joined(cityReason, stateReason), cityFix, stateFix);
  }

  // A name the place had before is right, only old: say its name today.
  if (isFormerName()) {
    CheckResult result =
        fixable(joined(std::string(kOtherName) + ": " + cityText_ + " is now called " + zipCity_,
                       stateReason),
                {}, stateFix);
    if (!abbreviated) result.verdict = Verdict::kOk;
    result.suggestion = zipPlace;
    return result;
  }

  // The city is not the ZIP code's. A city of the state under its own name
  // means the ZIP code is what is wrong.
  const StateCities* cities = cities_->state(stateCode_);
  if (cities != nullptr) {
    const std::vector<std::string_view> exact = cities->withKey(cityKey_);
    if (!exact.empty()) return invalid(std::string(kZipBelongsElsewhere) + ": " + zipPlace);
    // Only names as near as the ZIP code's own city can make the fix unclear.
    const int allowance = misspellingAllowance(cityKey_.size());
    const int zipDistance = boundedDistance(cityKey_, zipKey_, allowance);
    int distance = 0;
    const std::vector<std::string_view> near =
        cities->nearest(cityKey_, std::min(zipDistance, allowance), &distance);
    if (near.size() == 1 && near.front() == zipCity_)
      return fixable(joined(kCityMisspelled, stateReason), zipCity_, stateFix);
    if (near.size() > 1)
      return invalid(std::string(kCitiesEquallyNear) + ": " + places(near, stateCode_),
                     places(near, stateCode_));
    if (near.size() == 1)
      return invalid(std::string(kZipBelongsElsewhere) + ": " + zipPlace, places(near, stateCode_));
  }
  return invalid(std::string(kCityNotInState) + ": the ZIP code belongs to " + zipPlace);
}

std::vector<std::string> AddressChecker::suggestCities(std::string_view city,
                                                       std::string_view state) {
  std::vector<std::string> found;
  const std::string key = matchKey(city);
  if (key.empty()) return found;
  std::vector<std::string> codes;
  std::string code;
  if (!normalizeName(state).empty()) {
    if (resolveState(state, code) == StateReading::kUnknown) return found;
    codes.push_back(code);
  } else {
    codes = cities_->allStates();
  }
  // Names that match the key exactly win over any misspelling; among
  // misspellings, only the nearest are offered.
  std::vector<std::pair<int, std::string>> candidates;
  const int allowance = misspellingAllowance(key.size());
  int best = allowance + 1;
  for (const std::string& each : codes) {
    const StateCities* cities = cities_->state(each);
    if (cities == nullptr) continue;
    for (std::string_view name : cities->withKey(key))
      candidates.emplace_back(-1, place(name, each));
    int distance = 0;
    if (best >= 0)
      for (std::string_view name : cities->nearest(key, std::min(best, allowance), &distance))
        candidates.emplace_back(distance, place(name, each));
    for (const auto& candidate : candidates) best = std::min(best, candidate.first);
  }
  for (const auto& [distance, text] : candidates)
    if (distance == best) found.push_back(text);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace qvxhost
