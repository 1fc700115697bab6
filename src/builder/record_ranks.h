// RecordRanks: the records of an array of SourceRecords in order 16 (CSTATE,
// key, zip), and their distinct CSTATE codes, keys and (CSTATE, key) pairs,
// each with its rank: its place among the distinct values, ascending as the
// bytes order.
//
// Order 16 ends with the zip, and no two records share a zip, so no two
// records are equal in it: every sort leaves the same sequence, whatever the
// records' arrangement before. It is found without sorting the array: the
// keys are ranked by sorting 8-byte numbers (the first six bytes of a key and
// the record's place; records whose six bytes agree are then ordered by
// their whole keys), and the records by sorting one 8-byte number each, made
// of their CSTATE rank, key rank, zip and place. In order 16 the records of
// one CSTATE stand together, and within them the records of one key: the
// pairs are the runs of equal (CSTATE, key), in ascending order. Order 16
// itself is handed over (takeOrder); for each pair the ranks keep the place
// of its first record and its CSTATE rank.
//
// The array is not changed. Key and code pointers point into it; they stay
// valid while it is neither sorted nor re-initialised.
#ifndef QVX_BUILDER_RECORD_RANKS_H
#define QVX_BUILDER_RECORD_RANKS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "builder/ranked_bits.h"
#include "builder/record_array.h"
#include "builder/source_record.h"

namespace qvx::internal {

class RecordRanks {
 public:
  // No state has this rank.
  static constexpr std::uint32_t kNoRank = 0xFFFFFFFF;

  RecordRanks() = default;
  RecordRanks(const RecordRanks&) = delete;
  RecordRanks& operator=(const RecordRanks&) = delete;

  // Ranks the records of array, replacing what an earlier call found.
  // Returns false, ranking nothing, when the array holds more than
  // kMaxTableRecords records or more than kMaxStates distinct CSTATEs: their
  // places and ranks would not fit the numbers that are sorted. Raises
  // std::bad_alloc. REQUIRES: array holds SourceRecords. (Records that share
  // a zip are put in their array order; the builder refuses them later.)
  bool rank(const RecordArray& array);

  std::uint32_t stateCount() const { return stateCount_; }
  std::uint32_t keyCount() const { return static_cast<std::uint32_t>(keyPairs_.size()); }
  std::uint32_t pairCount() const { return static_cast<std::uint32_t>(pairPlaces_.size()); }

  // Hands over order 16: one sorted number per record, ascending, with the
  // parts below; the ranks keep their pairs, states and keys. Called once
  // after rank.
  std::vector<std::uint64_t> takeOrder() { return std::move(order_); }
  static std::uint32_t stateRankIn(std::uint64_t sorted) {
    return static_cast<std::uint32_t>(sorted >> 49);
  }
  static std::uint32_t keyRankIn(std::uint64_t sorted) {
    return static_cast<std::uint32_t>(sorted >> 33 & 0xFFFF);
  }
  // The record's place in the array: the low 16 bits (two bytes).
  static std::uint32_t placeIn(std::uint64_t sorted) {
    return static_cast<std::uint32_t>(sorted & 0xFFFF);
  }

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
    const std::uint32_t index = codeIndex(code);
    return codes_.contains(index) ? codes_.rankOf(index) : kNoRank;
  }

 private:
  static std::uint32_t codeIndex(const std::uint8_t* code) {
    return std::uint32_t{code[0]} << 8 | code[1];
  }
  // The bytes of a sorted number below the parts that are sorted on.
  static constexpr unsigned kPlaceBytes = 2;
  // No pair has this number (a pair's number is below kMaxTableRecords).
  static constexpr std::uint16_t kNoPair = 0xFFFF;

  void rankStates();
  void rankKeys();
  void sortInOrder16();
  void findPairs();

  const RecordArray* array_ = nullptr;
  // Order 16 as sorted numbers, until takeOrder: CSTATE rank (bits 49-56),
  // key rank (33-48), zip (16-32; a larger one counts as 0x1FFFF) and place
  // (0-15).
  std::vector<std::uint64_t> order_;
  std::vector<std::uint16_t> keyRankOf_;  // by place, while ranking
  // Each pair's first record in order 16: its place in the array, and its
  // CSTATE rank.
  std::vector<std::uint16_t> pairPlaces_;
  std::vector<std::uint8_t> pairStates_;
  std::vector<std::uint16_t> keyPairs_;        // by key rank
  std::vector<std::uint32_t> stateFirstPair_;  // by state rank
  std::uint32_t stateCount_ = 0;
  // The CSTATE codes (first byte high) as one bit each: a code's rank is a
  // count of bits, in 12 KB whatever the number of records.
  RankedBits<0x10000> codes_;
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_RANKS_H
