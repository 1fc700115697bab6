// TableBuilder: the steps that count the records and store them into the
// tables. The sequence that runs them is in build_sequence.cc, linking in
// table_links.cc, writing in table_writer.cc.
#include "builder/table_builder.h"

#include <cstring>
#include <memory>
#include <new>

#include "builder/packed_record.h"
#include "builder/ranked_bits.h"
#include "builder/record_sort.h"
#include "builder/source_record.h"
#include "common/failure.h"

namespace qvx::internal {
namespace {

std::unique_ptr<std::uint8_t[]> allocateZeroed(std::uint64_t bytes) {
  if (bytes > SIZE_MAX) return nullptr;
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow)
                                             std::uint8_t[static_cast<std::size_t>(bytes)]());
}

// The sort routine over packed records in one order, its comparison compiled
// in: the sign of the difference of the orders' numbers, so the same
// comparisons, and the same permutation, as over the records. Records that
// are already nearly in order are sorted with the routine's scans, whose
// branches are then foreseeable; others with its block partition.
enum class Presorted { kNo, kYes };

template <std::uint32_t kOrder, Presorted kPresorted = Presorted::kNo>
void sortPacked(std::vector<std::uint64_t>& items) {
  const auto compare = [](const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return packedOrderKey<kOrder>(x) - packedOrderKey<kOrder>(y);
  };
  std::uint8_t* base = reinterpret_cast<std::uint8_t*>(items.data());
  const auto count = static_cast<std::uint32_t>(items.size());
  if constexpr (kPresorted == Presorted::kYes) {
    sortRecordsBy(base, count, sizeof(std::uint64_t), compare);
  } else {
    sortCheapRecordsBy(base, count, sizeof(std::uint64_t), compare);
  }
}

}  // namespace

void TableBuilder::attach(RecordArray& array) { array_ = &array; }

void TableBuilder::freeBuffers() {
  zipsByState_.reset();
  stateRecords_.reset();
  zips_.reset();
  // Swapped with empty vectors, which gives their memory back; assigning {}
  // would keep it.
  std::vector<std::uint64_t>().swap(packed_);
  std::vector<std::uint32_t>().swap(byZip_);
  std::vector<std::uint32_t>().swap(zipCountByState_);
  std::vector<std::uint16_t>().swap(zipCountByKey_);
}

// The counts of distinct states, keys and pairs. An empty array is refused
// before it is ranked, one with too many records or states by the ranking.
void TableBuilder::rankRecords() {
  n_ = array_->count();
  c_ = s_ = k_ = 0;
  if (n_ == 0 || !ranks_.rank(*array_)) throw UserError();
  s_ = ranks_.stateCount();
  c_ = ranks_.keyCount();
  k_ = ranks_.pairCount();
}

// One packed number per record, in order 16, made in place of the sorted
// numbers of that order; the records by zip, each zip once; the size of
// every state's and city's run of ZIPs; then the buffers of the tables. The
// link fields are 16 bits and state indexes 8 bits: a larger source would be
// written with wrapped values, so it is refused before anything is stored.
void TableBuilder::packRecords() {
  if (n_ > kMaxTableRecords || c_ > kMaxTableRecords || k_ > kMaxTableRecords || s_ > kMaxStates) {
    throw UserError();
  }
  packed_ = ranks_.takeOrder();
  byZip_.resize(n_);
  zipCountByState_.assign(s_, 0);
  zipCountByKey_.assign(c_, 0);
  for (std::uint64_t& item : packed_) {
    const std::uint8_t* record = array_->at(RecordRanks::placeIn(item));
    const std::uint32_t zip = recordZip(record);
    const std::uint32_t zipState = ranks_.stateRankOf(recordZipState(record));
    if (zip > kMaxZip || zipState == RecordRanks::kNoRank) throw UserError();
    const std::uint32_t keyRank = RecordRanks::keyRankIn(item);
    ++zipCountByState_[zipState];
    ++zipCountByKey_[keyRank];
    item = packRecord(zip, keyRank, RecordRanks::stateRankIn(item), zipState);
  }
  placeByZip();
  allocate();
}

// byZip_ in ZIP code order without a sort: a record's place is the number of
// ZIP codes below its own.
void TableBuilder::placeByZip() {
  zips_ = std::make_unique<RankedBits<kMaxZip + 1>>();
  for (const std::uint64_t item : packed_) {
    if (!zips_->add(packedZip(item))) throw UserError();  // a ZIP code twice
  }
  zips_->rank();
  for (const std::uint64_t item : packed_) {
    byZip_[zips_->rankOf(packedZip(item))] = packedZipStateRank(item) << 16 | packedKeyRank(item);
  }
}

void TableBuilder::allocate() {
  zipsByState_ = allocateZeroed(std::uint64_t{kZipListEntrySize} * n_);
  if (zipsByState_) stateRecords_ = allocateZeroed(std::uint64_t{kStateRecordSize} * s_);
  if (!stateRecords_) {
    freeBuffers();
    throw MemoryError();
  }
}

// The sequence of orders after order 16: ZipsByState is taken in order 4
// after 2 and 8, ZipsByCity in order 2 after that.
void TableBuilder::storeZipsByState() {
  sortPacked<OrderKey>(packed_);
  // In key order already: only records of one key can move.
  sortPacked<OrderKeyCityState, Presorted::kYes>(packed_);
  sortPacked<OrderZipState>(packed_);
  for (std::uint32_t i = 0; i < n_; ++i) {
    encodeFixed32(zipsByState_.get() + i * kZipListEntrySize, packedZip(packed_[i]));
  }
}

// ZipsByCity is written from the packed numbers in this order.
void TableBuilder::sortByKeyAgain() { sortPacked<OrderKey>(packed_); }

void TableBuilder::storeStates() {
  for (std::uint32_t t = 0; t < s_; ++t) {
    std::memcpy(stateRecord(t) + kStateRecordCode, ranks_.stateCode(t), kStateCodeSize);
  }
}

}  // namespace qvx::internal
