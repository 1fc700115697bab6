// Stage 1 of the table build: rankRecords, and its product RecordRanks.
//
// The records of an array of SourceRecords in order 16 (CSTATE, key, zip),
// and their distinct CSTATE codes, keys and (CSTATE, key) pairs, each with
// its rank: its place among the distinct values, ascending as the bytes
// order.
//
// Order 16 ends with the zip, and no two records share a zip, so no two
// records are equal in it: every sort leaves the same sequence, whatever the
// records' arrangement before. It is found without sorting the array: the
// keys are ranked by sorting KeyPlace numbers (the first six bytes of a key
// and the record's place; records whose six bytes agree are then ordered by
// their whole keys), and the records by sorting one Order16Number each
// (packed_layouts.h). In order 16 the records of one CSTATE stand together,
// and within them the records of one key: the pairs are the runs of equal
// (CSTATE, key), in ascending order. For each pair the ranks keep the place
// of its first record and its CSTATE rank.
#ifndef QVX_BUILDER_RECORD_RANKS_H
#define QVX_BUILDER_RECORD_RANKS_H

#include <cstdint>
#include <vector>

#include "builder/packed_layouts.h"
#include "builder/ranked_bits.h"
#include "builder/record_array.h"
#include "builder/source_record.h"

namespace qvx::internal {

// The distinct states, keys and pairs of an array, ranked. Key and code
// pointers point into the array; they stay valid while it is neither
// changed nor re-initialised. Movable, not copyable.
class RecordRanks {
 public:
  // No state has this rank.
  static constexpr std::uint32_t kNoRank = 0xFFFFFFFF;

  RecordRanks() = default;
  RecordRanks(const RecordRanks&) = delete;
  RecordRanks& operator=(const RecordRanks&) = delete;
  RecordRanks(RecordRanks&&) = default;
  RecordRanks& operator=(RecordRanks&&) = default;

  std::uint32_t stateCount() const { return stateCount_; }
  std::uint32_t keyCount() const { return static_cast<std::uint32_t>(keyPairs_.size()); }
  std::uint32_t pairCount() const { return static_cast<std::uint32_t>(pairPlaces_.size()); }

  // The pairs, ascending by (CSTATE, key). REQUIRES: p < pairCount().
  std::uint32_t pairStateRank(std::uint32_t p) const { return pairStates_[p]; }
  const std::uint8_t* pairKey(std::uint32_t p) const {
    return recordKey(array_->at(pairPlaces_[p]));
  }

  // The pair of the key of rank r whose CSTATE ranks lowest.
  // REQUIRES: r < keyCount().
  std::uint32_t keyPair(std::uint32_t r) const { return keyPairs_[r]; }

  // The code (2 bytes) of the state of rank t. REQUIRES: t < stateCount().
  const std::uint8_t* stateCode(std::uint32_t t) const {
    return recordCityState(array_->at(pairPlaces_[stateFirstPair_[t]]));
  }
  // The number of pairs of the state of rank t. REQUIRES: t < stateCount().
  std::uint32_t pairCountOfState(std::uint32_t t) const {
    const std::uint32_t end = t + 1 < stateCount() ? stateFirstPair_[t + 1] : pairCount();
    return end - stateFirstPair_[t];
  }
  // The rank of the CSTATE equal to code (2 bytes), or kNoRank.
  std::uint32_t stateRankOf(const std::uint8_t* code) const {
    const std::uint32_t number = stateCodeNumber(code);
    return codes_.contains(number) ? codes_.rankOf(number) : kNoRank;
  }

 private:
  friend class RankBuilder;

  const RecordArray* array_ = nullptr;
  // Each pair's first record in order 16: its place in the array, and its
  // CSTATE rank.
  std::vector<std::uint16_t> pairPlaces_;
  std::vector<std::uint8_t> pairStates_;
  std::vector<std::uint16_t> keyPairs_;        // by key rank
  std::vector<std::uint32_t> stateFirstPair_;  // by state rank
  std::uint32_t stateCount_ = 0;
  // The CSTATE codes (StateCodeNumber) as one bit each: a code's rank is a
  // count of bits, in 12 KB whatever the number of records. Held in place:
  // a move of the ranks copies it, which costs less than a heap block.
  RankedBits<0x10000> codes_;
};

// What rankRecords returns: the ranks, and order 16 itself as one
// Order16Number per record, ascending (the next stage turns it into packed
// records in place).
struct RankedRecords {
  RecordRanks ranks;
  std::vector<std::uint64_t> order16;
};

// Stage 1. Ranks the records of array. Raises UserError when the array
// holds no records, more than kMaxTableRecords records or more than
// kMaxStates distinct CSTATEs (their places and ranks would not fit the
// numbers that are sorted), std::bad_alloc when memory runs out. Records
// that share a zip are put in their array order (the next stage refuses
// them). Frees its scratch arrays before it returns.
// REQUIRES: array holds SourceRecords and is not changed while the ranks
// are in use.
RankedRecords rankRecords(const RecordArray& array);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_RANKS_H
