// RecordRanks: the distinct CSTATE codes, keys and (CSTATE, key) pairs of an
// array of SourceRecords sorted in order 16 (CSTATE, key, zip), each with its
// rank: its place among the distinct values, ascending as the bytes order.
//
// In order 16 the records of one CSTATE stand together, and within them the
// records of one key: the pairs are the runs of equal (CSTATE, key) in
// ascending order, and the states the runs of equal CSTATE. Keys are ranked
// by sorting the pairs by key. Nothing is compared twice that one pass over
// the array can tell.
//
// Key and code pointers point into the array: they and the positions stay
// valid while the array is neither sorted again nor re-initialised.
#ifndef QVX_BUILDER_RECORD_RANKS_H
#define QVX_BUILDER_RECORD_RANKS_H

#include <cstdint>
#include <vector>

#include "builder/record_array.h"
#include "builder/source_record.h"
#include "qvxconv.h"

namespace qvx::internal {

class RecordRanks {
 public:
  // No state has this rank.
  static constexpr std::uint32_t kNoRank = 0xFFFFFFFF;

  struct Pair {
    std::uint32_t first;      // array position of its first record
    std::uint32_t stateRank;  // the rank of its CSTATE
    std::uint32_t keyRank;    // the rank of its key
  };

  RecordRanks() = default;
  RecordRanks(const RecordRanks&) = delete;
  RecordRanks& operator=(const RecordRanks&) = delete;

  // Ranks the records of array, replacing what an earlier call found.
  // Returns false, with the ranks incomplete, when cancel (which may be null)
  // was seen; it is polled once per record and once per pair. Raises
  // std::bad_alloc. REQUIRES: array holds SourceRecords sorted in order 16.
  bool rank(const RecordArray& array, CancelFlag* cancel);

  std::uint32_t stateCount() const { return static_cast<std::uint32_t>(stateFirstPair_.size()); }
  std::uint32_t keyCount() const { return static_cast<std::uint32_t>(keyPairs_.size()); }
  std::uint32_t pairCount() const { return static_cast<std::uint32_t>(pairs_.size()); }

  // REQUIRES: p < pairCount(). The records of pair p are the array positions
  // pairs(p).first up to pairEnd(p), excluded.
  const Pair& pair(std::uint32_t p) const { return pairs_[p]; }
  std::uint32_t pairEnd(std::uint32_t p) const {
    return p + 1 < pairs_.size() ? pairs_[p + 1].first : recordCount_;
  }
  const std::uint8_t* pairKey(std::uint32_t p) const { return recordKey(at(pairs_[p].first)); }

  // The pair of the key of rank r whose CSTATE ranks lowest.
  // REQUIRES: r < keyCount().
  std::uint32_t keyPair(std::uint32_t r) const { return keyPairs_[r]; }

  // The code (2 bytes) of the state of rank t. REQUIRES: t < stateCount().
  const std::uint8_t* stateCode(std::uint32_t t) const {
    return recordCityState(at(pairs_[stateFirstPair_[t]].first));
  }
  // The rank of the CSTATE equal to code (2 bytes), or kNoRank.
  std::uint32_t stateRankOf(const std::uint8_t* code) const {
    return stateRankOfCode_[std::uint32_t{code[0]} << 8 | code[1]];
  }

 private:
  const std::uint8_t* at(std::uint32_t position) const { return array_->at(position); }
  bool findPairs(CancelFlag* cancel);
  bool rankKeys(CancelFlag* cancel);

  const RecordArray* array_ = nullptr;
  std::uint32_t recordCount_ = 0;
  std::vector<Pair> pairs_;                     // ascending by (CSTATE, key)
  std::vector<std::uint32_t> keyPairs_;         // by key rank
  std::vector<std::uint32_t> stateFirstPair_;   // by state rank
  std::vector<std::uint32_t> stateRankOfCode_;  // 65536 entries, by code (first byte high)
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_RANKS_H
