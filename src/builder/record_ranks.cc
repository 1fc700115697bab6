// rankRecords: the steps of the ranking, in order: states, keys, order 16,
// pairs. Each step reads the array and what the steps before it left.
#include "builder/record_ranks.h"

#include <algorithm>
#include <cstring>

#include "builder/number_sort.h"
#include "common/failure.h"
#include "storage/table_layout.h"

namespace qvx::internal {

// The ranking under way: the ranks being filled and the scratch arrays of
// the steps. Only rankRecords makes one.
class RankBuilder {
 public:
  explicit RankBuilder(const RecordArray& array) : array_(array) { ranks_.array_ = &array; }

  RankedRecords run() {
    if (array_.count() == 0 || array_.count() > kMaxTableRecords) throw UserError();
    rankStates();
    if (ranks_.stateCount_ > kMaxStates) throw UserError();
    rankKeys();
    sortInOrder16();
    std::vector<std::uint16_t>().swap(keyRankOf_);  // in order_ now; its memory given back
    findPairs();
    return {std::move(ranks_), std::move(order_)};
  }

 private:
  void rankStates();
  void rankKeys();
  void sortInOrder16();
  void findPairs();

  // No pair has this number (a pair's number is below kMaxTableRecords).
  static constexpr std::uint16_t kNoPair = 0xFFFF;

  const RecordArray& array_;
  RecordRanks ranks_;
  // Scratch space for the KeyPlace numbers, then order 16 as
  // Order16Numbers.
  std::vector<std::uint64_t> order_;
  std::vector<std::uint16_t> keyRankOf_;  // by place, while ranking
};

namespace {

bool keyBefore(const std::uint8_t* a, const std::uint8_t* b) {
  return std::memcmp(a, b, kCodedKeySize) < 0;
}

}  // namespace

RankedRecords rankRecords(const RecordArray& array) { return RankBuilder(array).run(); }

void RankBuilder::rankStates() {
  for (std::uint32_t i = 0; i < array_.count(); ++i) {
    ranks_.codes_.add(stateCodeNumber(recordCityState(array_.at(i))));
  }
  ranks_.stateCount_ = ranks_.codes_.rank();
}

// The rank of every record's key. order_ serves as the scratch space: the
// records by key prefix, then within each run of one prefix by whole key.
void RankBuilder::rankKeys() {
  const std::uint32_t n = array_.count();
  order_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) order_[i] = packKeyPlace(recordKey(array_.at(i)), i);
  sortNumbers(order_, kPlaceBytes);  // the places ascend already
  const auto keyAt = [this](std::uint64_t item) {
    return recordKey(array_.at(keyPlacePlace(item)));
  };
  keyRankOf_.resize(n);
  std::uint32_t keys = 0;
  for (std::uint32_t first = 0; first < n;) {
    std::uint32_t end = first + 1;
    while (end < n && keyPlacePrefix(order_[end]) == keyPlacePrefix(order_[first])) ++end;
    if (end - first > 1) {
      std::sort(
          order_.begin() + first, order_.begin() + end,
          [&keyAt](std::uint64_t a, std::uint64_t b) { return keyBefore(keyAt(a), keyAt(b)); });
    }
    for (std::uint32_t e = first; e < end; ++e) {
      if (e == first || std::memcmp(keyAt(order_[e]), keyAt(order_[e - 1]), kCodedKeySize) != 0) {
        ++keys;
      }
      keyRankOf_[keyPlacePlace(order_[e])] = static_cast<std::uint16_t>(keys - 1);
    }
    first = end;
  }
  ranks_.keyPairs_.assign(keys, kNoPair);
}

void RankBuilder::sortInOrder16() {
  const std::uint32_t n = array_.count();
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* record = array_.at(i);
    order_[i] = packOrder16(ranks_.stateRankOf(recordCityState(record)), keyRankOf_[i],
                            recordZip(record), i);
  }
  sortNumbers(order_, kPlaceBytes);  // the places ascend already
}

void RankBuilder::findPairs() {
  const auto startsPair = [this](std::uint32_t i) {
    return i == 0 || order16Pair(order_[i]) != order16Pair(order_[i - 1]);
  };
  std::uint32_t pairs = 0;
  for (std::uint32_t i = 0; i < order_.size(); ++i) pairs += startsPair(i) ? 1 : 0;
  ranks_.pairPlaces_.reserve(pairs);
  ranks_.pairStates_.reserve(pairs);
  ranks_.stateFirstPair_.reserve(ranks_.stateCount_);
  for (std::uint32_t i = 0; i < order_.size(); ++i) {
    if (!startsPair(i)) continue;
    const std::uint32_t t = order16StateRank(order_[i]);
    const std::uint32_t r = order16KeyRank(order_[i]);
    if (i == 0 || t != order16StateRank(order_[i - 1])) {
      ranks_.stateFirstPair_.push_back(ranks_.pairCount());
    }
    // Pairs ascend by CSTATE, so a key's first pair has its lowest one.
    if (ranks_.keyPairs_[r] == kNoPair) {
      ranks_.keyPairs_[r] = static_cast<std::uint16_t>(ranks_.pairCount());
    }
    ranks_.pairPlaces_.push_back(static_cast<std::uint16_t>(order16Place(order_[i])));
    ranks_.pairStates_.push_back(static_cast<std::uint8_t>(t));
  }
}

}  // namespace qvx::internal
