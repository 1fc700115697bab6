// city_directory.h: the city names of each state, held in their match-key
// form (name_matching.h) for exact and near lookups.
//
// A state's cities are read from the converter (one CitiesOfState walk) the
// first time the state is asked for, and kept for the directory's life: about
// 40 bytes per city, under 2 MB for every state of the bundled data.
#ifndef QVX_HOST_CHECK_CITY_DIRECTORY_H
#define QVX_HOST_CHECK_CITY_DIRECTORY_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qvxconv.h"

namespace qvxhost {

// The cities of one state.
class StateCities {
 public:
  explicit StateCities(std::vector<std::string> names);

  // The names (as the data spells them) whose match key is key; empty if none.
  std::vector<std::string_view> withKey(std::string_view key) const;

  // The names whose keys are nearest to key, at a distance of at most limit
  // (boundedDistance), in the data's order; empty if none is that near.
  // *distance is set to that distance when the answer is not empty.
  std::vector<std::string_view> nearest(std::string_view key, int limit, int* distance) const;

 private:
  struct Entry {
    std::string key;
    std::string name;
    std::uint32_t symbols;  // symbolMask(key)
  };
  std::vector<Entry> entries_;                                    // sorted by key length, then key
  std::vector<std::size_t> lengthStart_;                          // first entry of each key length
  std::unordered_multimap<std::string_view, std::size_t> byKey_;  // views into entries_
};

class CityDirectory {
 public:
  // REQUIRES: converter outlives the directory.
  explicit CityDirectory(qvx::Converter& converter) : converter_(converter) {}

  // The cities of the state with this two-letter code (upper case); null when
  // the index has no city for it.
  const StateCities* state(const std::string& code);

  // The codes of every state of the index, in the index's order.
  const std::vector<std::string>& allStates();

 private:
  qvx::Converter& converter_;
  std::map<std::string, std::unique_ptr<StateCities>, std::less<>> states_;
  std::vector<std::string> allStates_;
  bool allStatesRead_ = false;
};

}  // namespace qvxhost

#endif  // QVX_HOST_CHECK_CITY_DIRECTORY_H
