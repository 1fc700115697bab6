/*
 * Copies a state's city names out of the converter on the first request and answers exact and near
 * lookups from that copy. CityDirectory fills one StateCities per code through drain. A near
 * lookup narrows the entries by key length, then by which letters occur, and only then measures
 * the distance. The names handed out are views into the stored entries, so they must not outlive
 * the StateCities they came from.
 */
#include "host/check/city_directory.h"

#include <algorithm>
#include <bit>

#include "host/text/name_matching.h"

namespace qvxhost {
namespace {

std::vector<std::string> drain(qvx::ResultCursor& cursor) {
  std::vector<std::string> texts;
  texts.reserve(cursor.Count());
  cursor.MoveFirst();
  for (const char* text = nullptr; cursor.Next(&text);) texts.emplace_back(text);
  return texts;
}

// A bit per letter (and one for every digit) that occurs in key. An edit
// removes at most one symbol and adds at most one, so two keys within a
// distance d of each other each have at most d symbols the other lacks.
std::uint32_t symbolMask(std::string_view key) {
  std::uint32_t mask = 0;
  for (char c : key) mask |= (c >= 'A' && c <= 'Z') ? 1u << (c - 'A') : 1u << 26;
  return mask;
}

// Can only rule a key out: SALEM and SALME have equal masks and pass, so the distance must still
// be measured.
bool symbolsWithin(std::uint32_t a, std::uint32_t b, int limit) {
  return std::popcount(a & ~b) <= limit && std::popcount(b & ~a) <= limit;
}

}  // namespace

StateCities::StateCities(std::vector<std::string> names) {
  entries_.reserve(names.size());
  for (std::string& name : names) {
    // The key and its mask are taken before the moves below give their strings away.
    std::string key = matchKey(name);
    const std::uint32_t symbols = symbolMask(key);
    entries_.push_back({std::move(key), std::move(name), symbols});
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& x, const Entry& y) {
    if (x.key.size() != y.key.size()) return x.key.size() < y.key.size();
    return x.key < y.key;
  });
  const std::size_t longest = entries_.empty() ? 0 : entries_.back().key.size();
  // One slot past the longest key, so that the entries of any length end at lengthStart_[length +
  // 1]. With two keys, of lengths 3 and 5, the table becomes 0 0 0 0 1 1 2: a length without keys
  // points to the next longer key.
  lengthStart_.assign(longest + 2, entries_.size());
  for (std::size_t i = entries_.size(); i-- > 0;) lengthStart_[entries_[i].key.size()] = i;
  for (std::size_t length = longest + 1; length-- > 0;)
    lengthStart_[length] = std::min(lengthStart_[length], lengthStart_[length + 1]);
  byKey_.reserve(entries_.size());
  // Must come after the sort, which moves the key strings these views point into.
  for (std::size_t i = 0; i < entries_.size(); ++i) byKey_.emplace(entries_[i].key, i);
}

std::vector<std::string_view> StateCities::withKey(std::string_view key) const {
  std::vector<std::string_view> names;
  const auto [first, last] = byKey_.equal_range(key);
  for (auto it = first; it != last; ++it) names.emplace_back(entries_[it->second].name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string_view> StateCities::nearest(std::string_view key, int limit,
                                                   int* distance) const {
  std::vector<std::string_view> names;
  if (lengthStart_.empty()) return names;
  const std::size_t maxLength = lengthStart_.size() - 2;
  // An edit changes the length by at most one, so a key of 7 with limit 2 is compared only with
  // keys of 5 to 9.
  const std::size_t shortest =
      key.size() > static_cast<std::size_t>(limit) ? key.size() - limit : 0;
  const std::size_t longest = std::min(maxLength, key.size() + limit);
  if (shortest > longest) return names;
  // Shrinks to the nearest distance found so far: later entries must tie it to be added, or beat
  // it to replace the names collected.
  int best = limit;
  const std::uint32_t symbols = symbolMask(key);
  for (std::size_t i = lengthStart_[shortest]; i < lengthStart_[longest + 1]; ++i) {
    if (!symbolsWithin(symbols, entries_[i].symbols, best)) continue;
    const int d = boundedDistance(key, entries_[i].key, best);
    if (d > best) continue;
    if (d < best) {
      names.clear();
      best = d;
    }
    names.emplace_back(entries_[i].name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (!names.empty() && distance != nullptr) *distance = best;
  return names;
}

const StateCities* CityDirectory::state(const std::string& code) {
  auto it = states_.find(code);
  if (it == states_.end()) {
    std::unique_ptr<StateCities> cities;
    qvx::ResultCursor* cursor = nullptr;
    if (converter_.CitiesOfState(code.c_str(), &cursor) == qvx::ResultOk)
      cities = std::make_unique<StateCities>(drain(*cursor));
    // A code that yielded no cities is stored as null, so it is not asked for again.
    it = states_.emplace(code, std::move(cities)).first;
  }
  return it->second.get();
}

const std::vector<std::string>& CityDirectory::allStates() {
  if (!allStatesRead_) {
    qvx::ResultCursor* cursor = nullptr;
    if (converter_.AllStates(&cursor) == qvx::ResultOk) allStates_ = drain(*cursor);
    allStatesRead_ = true;
  }
  return allStates_;
}

}  // namespace qvxhost
