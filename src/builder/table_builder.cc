// TableBuilder: the sequence of build and the steps that count the records
// and store them into the tables. Linking is in table_links.cc, writing in
// table_writer.cc.
#include "builder/table_builder.h"

#include <cstring>
#include <new>

#include "builder/packed_record.h"
#include "builder/progress.h"
#include "builder/record_sort.h"
#include "builder/source_record.h"
#include "common/failure.h"

namespace qvx::internal {
namespace {

constexpr const char* kCounting = "Counting number of data elements.";
constexpr const char* kStoringZips = "Storing zipcodes.";
constexpr const char* kStoringCities = "Storing city names.";
constexpr const char* kStoringStates = "Storing state names.";
constexpr const char* kSortingStates = "Sorting state names.";
constexpr const char* kSortingCities = "Sorting city names.";
constexpr const char* kSortingZips = "Sorting zipcodes names.";

std::unique_ptr<std::uint8_t[]> allocateZeroed(std::uint64_t bytes) {
  if (bytes > SIZE_MAX) return nullptr;
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow)
                                             std::uint8_t[static_cast<std::size_t>(bytes)]());
}

// The sort routine over packed records in one order, its comparison compiled
// in: the same comparisons, so the same permutation, as over the records.
// Records that are already nearly in order are sorted with the routine's
// scans, whose branches are then foreseeable; others with its block
// partition.
enum class Presorted { kNo, kYes };

template <std::uint32_t kOrder, Presorted kPresorted = Presorted::kNo>
void sortPacked(std::vector<std::uint64_t>& items) {
  const auto compare = [](const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return compareInOrder<PackedFields>(kOrder, x, y);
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

void TableBuilder::progress(const char* message, std::uint32_t percent) const {
  if (progress_ != nullptr) SharedProgress::instance().report(progress_, message, percent);
}

void TableBuilder::freeBuffers() {
  zipsByState_.reset();
  zipsByCity_.reset();
  stateRecords_.reset();
  zipRecords_.reset();
  packed_ = {};
  zipLinks_ = {};
  zipCountByState_ = {};
  zipCountByKey_ = {};
}

int TableBuilder::build(Stream& stream, IndexHeader& header, CancelFlag* cancel,
                        ProgressSink* progress) {
  cancel_ = cancel;
  progress_ = progress;
  if (poll()) return 0;
  freeBuffers();

  if (poll() || !count()) return 0;
  checkLimits();
  if (poll() || !packRecords()) return 0;
  allocate();
  if (poll() || !storeZipNumbers()) return 0;
  if (poll() || !storeCityKeys()) return 0;
  if (poll() || !storeStates()) return 0;
  if (poll() || !linkStates()) return 0;
  if (poll()) return 0;

  // The state, city and ZIP records are made in their stored orders, each
  // value once, so there is nothing left to sort.
  this->progress(kSortingStates, 0);
  if (poll() || !linkCities()) return 0;
  if (poll()) return 0;

  this->progress(kSortingCities, 0);
  if (poll() || !linkZipRecords()) return 0;
  if (poll()) return 0;

  this->progress(kSortingZips, 0);
  if (poll()) return 0;

  return write(stream, header) ? 1 : 0;
}

// The link fields are 16 bits and state indexes 8 bits: a larger source would
// be written with wrapped values, so it is refused before anything is stored.
void TableBuilder::checkLimits() const {
  if (n_ == 0 || n_ > kMaxTableRecords || c_ > kMaxTableRecords || k_ > kMaxTableRecords ||
      s_ > kMaxStates) {
    throw UserError();
  }
}

bool TableBuilder::count() {
  if (poll()) return false;
  progress(kCounting, 0);
  n_ = array_->count();
  c_ = s_ = k_ = 0;
  if (n_ == 0) return true;

  if (poll()) return false;
  progress(kCounting, 25);
  if (!ranks_.rank(*array_, cancel_)) return false;
  s_ = ranks_.stateCount();
  c_ = ranks_.keyCount();
  k_ = ranks_.pairCount();
  for (const std::uint32_t percent : {50u, 75u, 100u}) {
    if (poll()) return false;
    progress(kCounting, percent);
  }
  return true;
}

bool TableBuilder::reportSteps(const char* message, std::uint32_t base, std::uint32_t span,
                               std::uint32_t from, std::uint32_t total) const {
  if (progress_ == nullptr && cancel_ == nullptr) return true;
  for (std::uint32_t i = from; i < total; ++i) {
    progress(message, base + span * i / total);
    if (poll()) return false;
  }
  return true;
}

// One packed number per record, in order 16; the ZIP numbers,
// found once each, and the size of every state's and city's run of ZIPs.
bool TableBuilder::packRecords() {
  packed_.resize(n_);
  zipLinks_.assign(kMaxZip + 1, 0);
  zipCountByState_.assign(s_, 0);
  zipCountByKey_.assign(c_, 0);
  for (std::uint32_t p = 0; p < k_; ++p) {
    const RecordRanks::Pair& pair = ranks_.pair(p);
    for (std::uint32_t i = pair.first; i < ranks_.pairEnd(p); ++i) {
      if (poll()) return false;
      const std::uint8_t* record = ranks_.inOrder(i);
      const std::uint32_t zip = recordZip(record);
      const std::uint32_t zipState = ranks_.stateRankOf(recordZipState(record));
      if (zip > kMaxZip || zipLinks_[zip] != 0 || zipState == RecordRanks::kNoRank) {
        throw UserError();
      }
      zipLinks_[zip] = kZipPresent | zipState << 16 | pair.keyRank;
      ++zipCountByState_[zipState];
      ++zipCountByKey_[pair.keyRank];
      packed_[i] = packRecord(zip, pair.keyRank, pair.stateRank, zipState);
    }
  }
  return true;
}

void TableBuilder::allocate() {
  zipsByState_ = allocateZeroed(std::uint64_t{kZipListEntrySize} * n_);
  if (zipsByState_) zipsByCity_ = allocateZeroed(std::uint64_t{kZipListEntrySize} * n_);
  if (zipsByCity_) stateRecords_ = allocateZeroed(std::uint64_t{kStateRecordSize} * s_);
  if (stateRecords_) zipRecords_ = allocateZeroed(std::uint64_t{kZipRecordSize} * n_);
  if (!zipRecords_) {
    freeBuffers();
    throw MemoryError();
  }
}

// The sequence of orders after attach's 16: ZipsByState in order 4 after 2
// and 8, ZipsByCity in order 2 after that.
bool TableBuilder::storeZipNumbers() {
  progress(kStoringZips, 0);
  sortPacked<OrderKey>(packed_);
  if (poll()) return false;
  // In key order already: only records of one key can move.
  sortPacked<OrderKeyCityState, Presorted::kYes>(packed_);
  if (poll()) return false;
  sortPacked<OrderZipState>(packed_);
  for (std::uint32_t i = 0; i < n_; ++i) {
    encodeFixed32(zipsByState_.get() + i * kZipListEntrySize, packedZip(packed_[i]));
    if (poll()) return false;
    progress(kStoringZips, 50 * i / n_);
  }
  sortPacked<OrderKey>(packed_);
  for (std::uint32_t i = 0; i < n_; ++i) {
    encodeFixed32(zipsByCity_.get() + i * kZipListEntrySize, packedZip(packed_[i]));
    if (poll()) return false;
    progress(kStoringZips, 50 + 50 * i / n_);
  }
  return true;
}

bool TableBuilder::storeCityKeys() {
  progress(kStoringCities, 0);
  if (poll()) return false;
  progress(kStoringCities, 25);
  if (poll() || !reportSteps(kStoringCities, 25, 25, 1, n_)) return false;

  // City keys: one per distinct (key, CSTATE), grouped by CSTATE; the pairs
  // of the ranks are in this order already and write copies their keys.
  for (std::uint32_t p = 0; p < k_; ++p) {
    if (poll()) return false;
  }

  progress(kStoringCities, 75);
  if (poll() || !reportSteps(kStoringCities, 75, 25, 1, n_)) return false;

  // City records: one per distinct key, by key rank; write makes them.
  for (std::uint32_t r = 0; r < c_; ++r) {
    if (poll()) return false;
  }
  return true;
}

bool TableBuilder::storeStates() {
  progress(kStoringStates, 0);
  if (poll()) return false;
  progress(kStoringStates, 50);
  if (poll() || !reportSteps(kStoringStates, 50, 50, 1, n_)) return false;
  for (std::uint32_t t = 0; t < s_; ++t) {
    std::memcpy(stateRecord(t) + kStateRecordCode, ranks_.stateCode(t), kStateCodeSize);
    if (poll()) return false;
  }
  return true;
}

}  // namespace qvx::internal
