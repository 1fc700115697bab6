#include "builder/record_ranks.h"

#include <algorithm>
#include <tuple>

#include "builder/source_record_comparator.h"

namespace qvx::internal {
namespace {

// A record's key as three numbers that order as its bytes do, and its zip.
struct KeyZip {
  std::uint64_t chunk0, chunk1, chunk2;
  std::uint32_t zip;
  std::uint32_t position;  // in the array

  bool sameKey(const KeyZip& other) const {
    return chunk0 == other.chunk0 && chunk1 == other.chunk1 && chunk2 == other.chunk2;
  }
  bool operator<(const KeyZip& other) const {
    return std::tie(chunk0, chunk1, chunk2, zip, position) <
           std::tie(other.chunk0, other.chunk1, other.chunk2, other.zip, other.position);
  }
};

KeyZip keyZipOf(const std::uint8_t* record, std::uint32_t position) {
  using source_record_detail::keyChunk;
  const std::uint8_t* key = recordKey(record);
  return {keyChunk(key, 0), keyChunk(key, 8), keyChunk(key, kCodedKeySize - 8), recordZip(record),
          position};
}

}  // namespace

void RecordRanks::rank(const RecordArray& array) {
  array_ = &array;
  byKey_.clear();
  keyRankOf_.clear();
  order_.clear();
  pairs_.clear();
  keyPairs_.clear();
  stateFirstPair_.clear();
  codeSeen_.fill(0);
  sortByKeyAndZip();
  rankStates();
  spreadOverStates();
  findPairs();
}

// The records by key, then zip; the rank of every record's key.
void RecordRanks::sortByKeyAndZip() {
  const std::uint32_t n = array_->count();
  std::vector<KeyZip> entries;
  entries.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) entries.push_back(keyZipOf(array_->at(i), i));
  std::sort(entries.begin(), entries.end());
  byKey_.resize(n);
  keyRankOf_.resize(n);
  std::uint32_t keys = 0;
  for (std::uint32_t e = 0; e < n; ++e) {
    if (e == 0 || !entries[e].sameKey(entries[e - 1])) ++keys;
    byKey_[e] = entries[e].position;
    keyRankOf_[entries[e].position] = keys - 1;
  }
  keyPairs_.assign(keys, kNoRank);
}

void RecordRanks::rankStates() {
  for (std::uint32_t i = 0; i < array_->count(); ++i) {
    const std::uint32_t index = codeIndex(recordCityState(array_->at(i)));
    codeSeen_[index / 64] |= std::uint64_t{1} << (index % 64);
  }
  std::uint32_t states = 0;
  for (std::uint32_t w = 0; w < kCodeWords; ++w) {
    codeRankBefore_[w] = static_cast<std::uint16_t>(states);
    states += static_cast<std::uint32_t>(std::popcount(codeSeen_[w]));
  }
}

// Order 16: the records by key and zip, spread stably over their CSTATEs.
void RecordRanks::spreadOverStates() {
  std::vector<std::uint32_t> next;  // by state rank: the next free place
  for (std::uint32_t position : byKey_) {
    const std::uint32_t t = stateRankOf(recordCityState(array_->at(position)));
    if (t >= next.size()) next.resize(t + 1, 0);
    ++next[t];
  }
  std::uint32_t first = 0;
  for (std::uint32_t& place : next) {
    const std::uint32_t count = place;
    place = first;
    first += count;
  }
  order_.resize(byKey_.size());
  for (std::uint32_t position : byKey_) {
    order_[next[stateRankOf(recordCityState(array_->at(position)))]++] = position;
  }
}

void RecordRanks::findPairs() {
  std::uint32_t state = kNoRank;
  std::uint32_t key = kNoRank;
  for (std::uint32_t i = 0; i < recordCount(); ++i) {
    const std::uint32_t t = stateRankOf(recordCityState(inOrder(i)));
    const std::uint32_t r = keyRankOf_[order_[i]];
    if (t != state) stateFirstPair_.push_back(pairCount());
    if (t != state || r != key) {
      // Pairs ascend by CSTATE, so a key's first pair has its lowest one.
      if (keyPairs_[r] == kNoRank) keyPairs_[r] = pairCount();
      pairs_.push_back({i, t, r});
    }
    state = t;
    key = r;
  }
}

}  // namespace qvx::internal
