// place_log.h: the place fields (position, county, other names, source) of
// the good rows of a build's input, kept by where each row stands, until the
// build knows which rows it keeps.
#ifndef QVX_HOST_BUILD_PLACE_LOG_H
#define QVX_HOST_BUILD_PLACE_LOG_H

#include <cstdint>
#include <unordered_map>

#include "host/build/fault_log.h"
#include "host/input/place_columns.h"

namespace qvxhost {

class PlaceLog {
 public:
  void add(Location at, PlaceFields fields) { byPlace_[keyOf(at)] = std::move(fields); }
  // The fields of the row at `at`, or null when it had none.
  const PlaceFields* find(Location at) const {
    const auto found = byPlace_.find(keyOf(at));
    return found == byPlace_.end() ? nullptr : &found->second;
  }
  bool empty() const { return byPlace_.empty(); }

 private:
  struct Key {
    std::uint32_t file;
    std::uint64_t line;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      return std::hash<std::uint64_t>()(key.line * 1000003u + key.file);
    }
  };
  static Key keyOf(Location at) { return {at.file, at.line}; }

  std::unordered_map<Key, PlaceFields, KeyHash> byPlace_;
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_PLACE_LOG_H
