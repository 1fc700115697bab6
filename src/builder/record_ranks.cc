#include "builder/record_ranks.h"

#include <algorithm>
#include <cstring>

#include "builder/number_sort.h"
#include "builder/source_record_comparator.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

// The first six bytes of a key, big-endian: they order as the bytes do.
std::uint64_t keyPrefix(const std::uint8_t* key) {
  return source_record_detail::keyChunk(key, 0) >> 16;
}

bool keyBefore(const std::uint8_t* a, const std::uint8_t* b) {
  return std::memcmp(a, b, kCodedKeySize) < 0;
}

}  // namespace

bool RecordRanks::rank(const RecordArray& array) {
  array_ = &array;
  order_.clear();
  keyRankOf_.clear();
  pairPlaces_.clear();
  pairStates_.clear();
  keyPairs_.clear();
  stateFirstPair_.clear();
  stateCount_ = 0;
  if (array.count() > kMaxTableRecords) return false;
  rankStates();
  if (stateCount_ > kMaxStates) return false;
  rankKeys();
  sortInOrder16();
  std::vector<std::uint16_t>().swap(keyRankOf_);  // in order_ now; its memory given back
  findPairs();
  return true;
}

void RecordRanks::rankStates() {
  codes_.clear();
  for (std::uint32_t i = 0; i < array_->count(); ++i) {
    codes_.add(codeIndex(recordCityState(array_->at(i))));
  }
  stateCount_ = codes_.rank();
}

// The rank of every record's key. order_ serves as the scratch space: the
// records by key prefix, then within each run of one prefix by whole key.
void RecordRanks::rankKeys() {
  const std::uint32_t n = array_->count();
  order_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) order_[i] = keyPrefix(recordKey(array_->at(i))) << 16 | i;
  sortNumbers(order_, kPlaceBytes);  // the places ascend already
  const auto keyAt = [this](std::uint64_t sorted) {
    return recordKey(array_->at(placeIn(sorted)));
  };
  keyRankOf_.resize(n);
  std::uint32_t keys = 0;
  for (std::uint32_t first = 0; first < n;) {
    std::uint32_t end = first + 1;
    while (end < n && order_[end] >> 16 == order_[first] >> 16) ++end;
    if (end - first > 1) {
      std::sort(
          order_.begin() + first, order_.begin() + end,
          [&keyAt](std::uint64_t a, std::uint64_t b) { return keyBefore(keyAt(a), keyAt(b)); });
    }
    for (std::uint32_t e = first; e < end; ++e) {
      if (e == first || std::memcmp(keyAt(order_[e]), keyAt(order_[e - 1]), kCodedKeySize) != 0) {
        ++keys;
      }
      keyRankOf_[placeIn(order_[e])] = static_cast<std::uint16_t>(keys - 1);
    }
    first = end;
  }
  keyPairs_.assign(keys, kNoPair);
}

void RecordRanks::sortInOrder16() {
  const std::uint32_t n = array_->count();
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* record = array_->at(i);
    const std::uint64_t state = stateRankOf(recordCityState(record));
    const std::uint64_t zip = std::min<std::uint32_t>(recordZip(record), 0x1FFFF);
    order_[i] = state << 49 | std::uint64_t{keyRankOf_[i]} << 33 | zip << 16 | i;
  }
  sortNumbers(order_, kPlaceBytes);  // the places ascend already
}

void RecordRanks::findPairs() {
  const auto startsPair = [this](std::uint32_t i) {
    return i == 0 || order_[i] >> 33 != order_[i - 1] >> 33;  // (CSTATE, key) changes
  };
  std::uint32_t pairs = 0;
  for (std::uint32_t i = 0; i < order_.size(); ++i) pairs += startsPair(i) ? 1 : 0;
  pairPlaces_.reserve(pairs);
  pairStates_.reserve(pairs);
  stateFirstPair_.reserve(stateCount_);
  for (std::uint32_t i = 0; i < order_.size(); ++i) {
    if (!startsPair(i)) continue;
    const std::uint32_t t = stateRankIn(order_[i]);
    const std::uint32_t r = keyRankIn(order_[i]);
    if (i == 0 || t != stateRankIn(order_[i - 1])) stateFirstPair_.push_back(pairCount());
    // Pairs ascend by CSTATE, so a key's first pair has its lowest one.
    if (keyPairs_[r] == kNoPair) keyPairs_[r] = static_cast<std::uint16_t>(pairCount());
    pairPlaces_.push_back(static_cast<std::uint16_t>(placeIn(order_[i])));
    pairStates_.push_back(static_cast<std::uint8_t>(t));
  }
}

}  // namespace qvx::internal
