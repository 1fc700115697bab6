#include "builder/record_ranks.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "builder/progress.h"
#include "builder/source_record_comparator.h"

namespace qvx::internal {
namespace {

// A pair's key as three numbers that order as its bytes do, for the sort.
struct KeyEntry {
  std::uint64_t chunk0, chunk1, chunk2;
  std::uint32_t pair;

  bool sameKey(const KeyEntry& other) const {
    return chunk0 == other.chunk0 && chunk1 == other.chunk1 && chunk2 == other.chunk2;
  }
  // By key, then by pair, so the first entry of a key is its lowest CSTATE.
  bool operator<(const KeyEntry& other) const {
    return std::tie(chunk0, chunk1, chunk2, pair) <
           std::tie(other.chunk0, other.chunk1, other.chunk2, other.pair);
  }
};

KeyEntry keyEntry(const std::uint8_t* key, std::uint32_t pair) {
  using source_record_detail::keyChunk;
  return {keyChunk(key, 0), keyChunk(key, 8), keyChunk(key, kKeySize - 8), pair};
}

}  // namespace

bool RecordRanks::rank(const RecordArray& array, CancelFlag* cancel) {
  array_ = &array;
  recordCount_ = array.count();
  pairs_.clear();
  keyPairs_.clear();
  stateFirstPair_.clear();
  stateRankOfCode_.assign(0x10000, kNoRank);
  return findPairs(cancel) && rankKeys(cancel);
}

bool RecordRanks::findPairs(CancelFlag* cancel) {
  for (std::uint32_t i = 0; i < recordCount_; ++i) {
    if (isCancelled(cancel)) return false;
    const std::uint8_t* record = at(i);
    const std::uint8_t* previous = i > 0 ? at(i - 1) : nullptr;
    const bool newState = previous == nullptr || std::memcmp(recordCityState(record),
                                                             recordCityState(previous),
                                                             kStateCodeSize) != 0;
    if (newState) {
      const std::uint8_t* code = recordCityState(record);
      stateRankOfCode_[std::uint32_t{code[0]} << 8 | code[1]] = stateCount();
      stateFirstPair_.push_back(pairCount());
    }
    if (newState || std::memcmp(recordKey(record), recordKey(previous), kKeySize) != 0) {
      pairs_.push_back({i, stateCount() - 1, 0});
    }
  }
  return true;
}

bool RecordRanks::rankKeys(CancelFlag* cancel) {
  std::vector<KeyEntry> entries;
  entries.reserve(pairs_.size());
  for (std::uint32_t p = 0; p < pairCount(); ++p) {
    if (isCancelled(cancel)) return false;
    entries.push_back(keyEntry(pairKey(p), p));
  }
  std::sort(entries.begin(), entries.end());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (isCancelled(cancel)) return false;
    if (e == 0 || !entries[e].sameKey(entries[e - 1])) keyPairs_.push_back(entries[e].pair);
    pairs_[entries[e].pair].keyRank = keyCount() - 1;
  }
  return true;
}

}  // namespace qvx::internal
