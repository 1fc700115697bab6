// The limit for in-process lookups: every answer prepared in hash maps and
// sorted vectors at start, so a question costs one hash lookup and a walk over
// a vector.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "backend.h"

namespace qvx::bench {
namespace {

// Two upper-case letters of a state code as one number.
std::uint16_t StateKey(const char* code) {
  // Folds ASCII letters only, whatever the locale, so that "ny" and "NY" give the same key.
  auto upper = [](char c) {
    return static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  };
  // An empty code gives 0 without a look past its terminator. Otherwise the first letter fills the
  // high byte: "NY" is 0x4E and 0x59, so 0x4E59.
  if (code[0] == '\0') return upper(code[0]);
  return static_cast<std::uint16_t>(upper(code[0]) << 8 | upper(code[1]));
}

// Reads digits up to the first other character, so "00501" gives 501, "90210-1234" gives 90210,
// and text without a leading digit gives 0. Records and questions both pass through here, which is
// what makes their keys comparable.
std::uint32_t ParseZip(const char* text) {
  std::uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<std::uint32_t>(*text - '0');
  }
  return value;
}

// Appends at most limit characters of text in upper case.
void AppendUpper(std::string& out, const std::string& text, std::size_t limit = std::string::npos) {
  const std::size_t length = std::min(limit, text.size());
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

// The sort must come first, because std::unique drops only neighbouring duplicates.
template <typename T>
void SortUnique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// Answers from tables that are filled and sorted in the constructor and not changed afterwards.
// Ask writes to key_, though, so one object must not serve two threads at once.
class MemoryBackend : public Backend {
 public:
  explicit MemoryBackend(const std::vector<ZipRecord>& records) {
    places_.reserve(records.size());
    for (const ZipRecord& record : records) {
      const std::uint32_t zip = ParseZip(record.zip.c_str());
      Place place{UpperCase(record.city), UpperCase(record.state.substr(0, 2))};
      // The index is the size before the push_back below, so it names the place about to be added.
      // emplace keeps an existing entry: when a ZIP code occurs in several records, the first one
      // decides its city and state.
      zipToPlace_.emplace(zip, static_cast<std::uint32_t>(places_.size()));
      zipsOfCity_[CityStateKey(record.city, record.state)].push_back(zip);
      // ZIP codes are grouped by the record's zipState, while cities are grouped by its state; the
      // two fields may differ.
      zipsOfState_[StateKey(record.zipState.c_str())].push_back(zip);
      citiesOfState_[StateKey(record.state.c_str())].push_back(place.city);
      statesOfCity_[place.city].push_back(place.state);
      allStates_.push_back(place.state);
      // The move must stay last, since the lines above still copy the city and state out of place.
      places_.push_back(std::move(place));
    }
    // Several records can add the same value to a list, for example one city with many ZIP codes
    // to its state, so duplicates go only after all records are in.
    for (auto& [key, zips] : zipsOfCity_) SortUnique(zips);
    for (auto& [key, zips] : zipsOfState_) SortUnique(zips);
    for (auto& [key, cities] : citiesOfState_) SortUnique(cities);
    for (auto& [key, states] : statesOfCity_) SortUnique(states);
    SortUnique(allStates_);
  }

  const char* Name() const override { return "memory"; }

  // Returns false when there is no answer, and then nothing has been sent to the sink.
  bool Ask(QueryKind kind, const Question& question, ItemSink& sink) override {
    switch (kind) {
      case QueryKind::kCityOfZip:
      case QueryKind::kStateOfZip: {
        const auto found = zipToPlace_.find(ParseZip(question.first.c_str()));
        if (found == zipToPlace_.end()) return false;
        const Place& place = places_[found->second];
        sink.Text(kind == QueryKind::kCityOfZip ? place.city.c_str() : place.state.c_str());
        return true;
      }
      // Builds the same key as CityStateKey, but in key_, whose capacity survives clear().
      // "Albany" with "ny" becomes "ALBANY,NY"; a change to one of the two must be made in the
      // other.
      case QueryKind::kZipsOfCity:
        key_.clear();
        AppendUpper(key_, question.first);
        key_ += ',';
        AppendUpper(key_, question.second, 2);
        return Zips(zipsOfCity_.find(key_), zipsOfCity_.end(), sink);
      case QueryKind::kZipsOfState:
        return Zips(zipsOfState_.find(StateKey(question.first.c_str())), zipsOfState_.end(), sink);
      case QueryKind::kCitiesOfState:
        return Texts(citiesOfState_.find(StateKey(question.first.c_str())), citiesOfState_.end(),
                     sink);
      case QueryKind::kStatesOfCity:
        key_.clear();
        AppendUpper(key_, question.first);
        return Texts(statesOfCity_.find(key_), statesOfCity_.end(), sink);
      case QueryKind::kAllStates:
        for (const std::string& state : allStates_) sink.Text(state.c_str());
        return !allStates_.empty();
    }
    throw BackendFailure("unknown query kind");
  }

 private:
  struct Place {
    std::string city;   // upper case
    std::string state;  // upper case
  };

  static std::string CityStateKey(const std::string& city, const std::string& state) {
    std::string key;
    AppendUpper(key, city);
    key += ',';
    AppendUpper(key, state, 2);
    return key;
  }

  // A list exists only if some record put a value into it, so a key that is found has at least one
  // item to deliver.
  template <typename Iterator>
  static bool Zips(Iterator found, Iterator end, ItemSink& sink) {
    if (found == end) return false;
    for (const std::uint32_t zip : found->second) sink.Zip(zip);
    return true;
  }

  template <typename Iterator>
  static bool Texts(Iterator found, Iterator end, ItemSink& sink) {
    if (found == end) return false;
    for (const std::string& text : found->second) sink.Text(text.c_str());
    return true;
  }

  std::vector<Place> places_;
  std::unordered_map<std::uint32_t, std::uint32_t> zipToPlace_;
  std::unordered_map<std::string, std::vector<std::uint32_t>> zipsOfCity_;
  std::unordered_map<std::uint16_t, std::vector<std::uint32_t>> zipsOfState_;
  std::unordered_map<std::uint16_t, std::vector<std::string>> citiesOfState_;
  std::unordered_map<std::string, std::vector<std::string>> statesOfCity_;
  std::vector<std::string> allStates_;
  std::string key_;  // reused, so that a question allocates nothing
};

}  // namespace

std::unique_ptr<Backend> MakeMemoryBackend(const std::vector<ZipRecord>& records) {
  return std::make_unique<MemoryBackend>(records);
}

}  // namespace qvx::bench
