/*
 * Sorts the converter's city names once, then answers typed prefixes from memory by binary search.
 * The constructor fills one list per state and one merged list; suggest reads the list its state
 * argument picks. The address checker is asked only when prefix matches leave room under the
 * limit.
 */
#include "serve/city_names.h"

#include <algorithm>

#include "host/answers/answer.h"
#include "host/text/name_matching.h"
#include "host/text/place_texts.h"

namespace qvxtool {

CityNames::CityNames(qvx::Converter& converter) {
  qvx::ResultCursor* states = nullptr;
  if (converter.AllStates(&states) != qvx::ResultOk) return;
  for (const std::string& state : qvxhost::drainCursor(*states)) {
    qvx::ResultCursor* cities = nullptr;
    if (converter.CitiesOfState(state.c_str(), &cities) != qvx::ResultOk) continue;
    std::vector<std::string> names = qvxhost::drainCursor(*cities);
    std::sort(names.begin(), names.end());
    // Copied before the move below, which gives the contents of names away.
    all_.insert(all_.end(), names.begin(), names.end());
    byState_[state] = std::move(names);
  }
  std::sort(all_.begin(), all_.end());
  // unique drops only adjacent repeats, so the sort must come first.
  all_.erase(std::unique(all_.begin(), all_.end()), all_.end());
}

std::vector<std::string> CityNames::suggest(const std::string& typed, const std::string& state,
                                            std::size_t limit, qvxhost::AddressChecker& checker,
                                            qvx::Converter& converter) const {
  std::vector<std::string> found;
  const std::string prefix = qvxhost::canonicalCity(typed);
  if (prefix.empty() || limit == 0) return found;
  const std::vector<std::string>* names = &all_;
  if (!state.empty()) {
    const auto inState = byState_.find(qvxhost::canonicalState(*converter.GetStateNames(), state));
    if (inState == byState_.end()) return found;
    names = &inState->second;
  }
  // Names sharing a prefix are adjacent in sorted order. With SPARTA, SPRING, SPRUCE, STOW and the
  // prefix SPR, the search lands on SPRING and the loop ends at STOW.
  for (auto at = std::lower_bound(names->begin(), names->end(), prefix);
       at != names->end() && at->compare(0, prefix.size(), prefix) == 0 && found.size() < limit;
       ++at)
    found.push_back(*at);
  if (found.size() >= limit) return found;
  // Near names come as "CITY, ST": the city is the text before the last comma.
  for (const std::string& place : checker.suggestCities(typed, state)) {
    const std::string city = place.substr(0, place.rfind(", "));
    // Two near places may differ only in state, so each city is checked against the list.
    if (std::find(found.begin(), found.end(), city) == found.end()) found.push_back(city);
    if (found.size() >= limit) break;
  }
  return found;
}

}  // namespace qvxtool
