#include "host/check/address_checker.h"

#include <algorithm>

#include "host/check/city_directory.h"
#include "host/text/name_matching.h"

namespace qvxhost {
namespace {

// A reason is a fixed phrase, which a summary can count rows by, followed
// for some rows by ": " and the names that concern the row.
constexpr const char* kZipMalformed = "ZIP code malformed";
constexpr const char* kZipUnknown = "ZIP code unknown";
constexpr const char* kZipBelongsElsewhere = "ZIP code belongs to another place";
constexpr const char* kCityMissing = "city missing";
constexpr const char* kCityNotInState = "city not in the state";
constexpr const char* kCitiesEquallyNear = "city unclear, equally near";
constexpr const char* kStateMissing = "state missing";
constexpr const char* kStateUnknown = "state unknown";
constexpr const char* kLookupFailed = "lookup failed";
constexpr const char* kCitySpelling = "city written differently";
constexpr const char* kCityMisspelled = "city misspelled";
constexpr const char* kStateName = "state given by name";
constexpr const char* kStateOfZip = "state does not match the ZIP code";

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

CheckResult invalid(std::string reason, std::string suggestion = {}) {
  CheckResult result;
  result.verdict = Verdict::kInvalid;
  result.reason = std::move(reason);
  result.suggestion = std::move(suggestion);
  return result;
}

CheckResult fixable(std::string reason, std::string_view city, std::string_view state) {
  CheckResult result;
  result.verdict = Verdict::kFixable;
  result.reason = std::move(reason);
  result.cityExpected = city;
  result.stateExpected = state;
  return result;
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

AddressChecker::AddressChecker(qvx::Converter& converter)
    : converter_(converter), cities_(std::make_unique<CityDirectory>(converter)) {}

AddressChecker::~AddressChecker() = default;

bool AddressChecker::resolveState(std::string_view text, std::string& code, bool& byName) {
  normalizeName(text, stateText_);
  byName = false;
  const char* found = nullptr;
  qvx::StateNameDirectory* names = converter_.GetStateNames();
  if (stateText_.size() == 2 && names->NameOfCode(stateText_.c_str(), &found)) {
    code = stateText_;
    return true;
  }
  if (stateText_.size() > 2 && names->CodeOfName(stateText_.c_str(), &found)) {
    code = found;
    byName = true;
    return true;
  }
  return false;
}

CheckResult AddressChecker::check(std::string_view zip, std::string_view city,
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
  bool stateByName = false;
  const bool stateKnown = resolveState(state, stateCode_, stateByName);

  const std::string zipPlace = place(zipCity_, zipState_);
  if (cityText_.empty()) return invalid(kCityMissing, zipPlace);
  matchKey(cityText_, cityKey_);
  matchKey(zipCity_, zipKey_);
  const bool cityIsZips = cityText_ == zipCity_ || cityKey_ == zipKey_;
  const char* cityReason = cityText_ == zipCity_ ? nullptr : kCitySpelling;

  if (!stateKnown) {
    const std::string reason = stateText_.empty() ? std::string(kStateMissing)
                                                  : std::string(kStateUnknown) + ": " + stateText_;
    return invalid(reason, cityIsZips ? zipPlace : std::string());
  }

  if (stateCode_ != zipState_) {
    // A city of both states leaves open whether the state or the ZIP code is
    // wrong: no single correction is certain.
    const StateCities* given = cities_->state(stateCode_);
    const bool inGivenState = given != nullptr && !given->withKey(cityKey_).empty();
    if (cityIsZips && !inGivenState) return fixable(kStateOfZip, zipCity_, zipState_);
    if (inGivenState) return invalid(std::string(kZipBelongsElsewhere) + ": " + zipPlace);
    return invalid(std::string(kCityNotInState) + ": the ZIP code belongs to " + zipPlace);
  }

  if (cityIsZips) {
    std::string reason = cityReason != nullptr ? cityReason : "";
    if (stateByName) reason += reason.empty() ? kStateName : std::string("; ") + kStateName;
    return fixable(std::move(reason), zipCity_, zipState_);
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
    if (near.size() == 1 && near.front() == zipCity_) {
      std::string reason = kCityMisspelled;
      if (stateByName) reason += std::string("; ") + kStateName;
      return fixable(std::move(reason), zipCity_, zipState_);
    }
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
  bool byName = false;
  if (!normalizeName(state).empty()) {
    if (!resolveState(state, code, byName)) return found;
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
