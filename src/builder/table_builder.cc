// TableBuilder: the sequence of build and the steps that count the records
// and store them into the tables. Linking is in table_links.cc, writing in
// table_writer.cc.
#include "builder/table_builder.h"

#include <cstring>
#include <new>

#include "boundary/failure.h"
#include "builder/progress.h"
#include "builder/record_sort.h"
#include "builder/source_record.h"
#include "builder/table_comparators.h"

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

// The sort routine with a final comparator, whose calls the compiler inlines.
template <typename Comparator>
void sortTable(std::uint8_t* records, std::uint32_t count, std::uint32_t width,
               const Comparator& comparator) {
  sortRecordsBy(records, count, width, [&comparator](const std::uint8_t* a, const std::uint8_t* b) {
    return comparator.compare(a, b);
  });
}

}  // namespace

void TableBuilder::attach(RecordArray& array) {
  array_ = &array;
  array.selectOrder(OrderCityStateKeyZip);
}

void TableBuilder::progress(const char* message, std::uint32_t percent) const {
  if (progress_ != nullptr) SharedProgress::instance().report(progress_, message, percent);
}

void TableBuilder::freeBuffers() {
  zipsByState_.reset();
  zipsByCity_.reset();
  cityKeys_.reset();
  stateRecords_.reset();
  cityRecords_.reset();
  zipRecords_.reset();
}

int TableBuilder::build(Stream& stream, IndexHeader& header, CancelFlag* cancel,
                        ProgressSink* progress) {
  cancel_ = cancel;
  progress_ = progress;
  if (poll()) return 0;
  freeBuffers();

  if (poll() || !count()) return 0;
  checkLimits();
  if (poll()) return 0;
  allocate();
  if (poll() || !storeZipNumbers()) return 0;
  if (poll() || !storeCityKeys()) return 0;
  if (poll() || !storeStates()) return 0;
  if (poll() || !linkStates()) return 0;
  if (poll()) return 0;

  this->progress(kSortingStates, 0);
  sortTable(stateRecords_.get(), s_, kStateRecordSize, StateRecordComparator());
  if (poll() || !linkCities()) return 0;
  if (poll()) return 0;

  this->progress(kSortingCities, 0);
  sortTable(cityRecords_.get(), c_, kCityRecordSize, CityRecordComparator());
  if (poll() || !linkZipRecords()) return 0;
  if (poll()) return 0;

  this->progress(kSortingZips, 0);
  sortTable(zipRecords_.get(), n_, kZipRecordSize, ZipRecordComparator());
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
  RecordArray& array = *array_;
  if (poll()) return false;
  progress(kCounting, 0);
  n_ = array.count();
  c_ = s_ = k_ = 0;
  if (n_ == 0) return true;

  if (poll()) return false;
  progress(kCounting, 25);
  array.selectOrder(OrderCityState);
  s_ = 1;
  for (std::uint32_t i = 1; i < n_; ++i) {
    if (std::memcmp(recordCityState(array.at(i)), recordCityState(array.at(i - 1)),
                    kStateCodeSize) != 0) {
      ++s_;
    }
  }

  if (poll()) return false;
  progress(kCounting, 50);
  array.selectOrder(OrderKey);
  c_ = 1;
  for (std::uint32_t i = 1; i < n_; ++i) {
    if (std::memcmp(recordKey(array.at(i)), recordKey(array.at(i - 1)), kKeySize) != 0) ++c_;
  }

  if (poll()) return false;
  progress(kCounting, 75);
  array.selectOrder(OrderKeyCityState);
  k_ = 1;
  for (std::uint32_t i = 1; i < n_; ++i) {
    if (std::memcmp(recordKey(array.at(i)), recordKey(array.at(i - 1)), kKeySize) != 0 ||
        std::memcmp(recordCityState(array.at(i)), recordCityState(array.at(i - 1)),
                    kStateCodeSize) != 0) {
      ++k_;
    }
  }

  if (poll()) return false;
  progress(kCounting, 100);
  return true;
}

void TableBuilder::allocate() {
  freeBuffers();
  zipsByState_ = allocateZeroed(std::uint64_t{kZipListEntrySize} * n_);
  if (zipsByState_) zipsByCity_ = allocateZeroed(std::uint64_t{kZipListEntrySize} * n_);
  if (zipsByCity_) cityKeys_ = allocateZeroed(std::uint64_t{kCityKeyEntrySize} * k_);
  if (cityKeys_) stateRecords_ = allocateZeroed(std::uint64_t{kStateRecordSize} * s_);
  if (stateRecords_) cityRecords_ = allocateZeroed(std::uint64_t{kCityRecordSize} * c_);
  if (cityRecords_) zipRecords_ = allocateZeroed(std::uint64_t{kZipRecordSize} * n_);
  if (!zipRecords_) {
    freeBuffers();
    throw MemoryError();
  }
}

bool TableBuilder::storeZipNumbers() {
  RecordArray& array = *array_;
  progress(kStoringZips, 0);
  array.selectOrder(OrderZipState);
  if (poll()) return false;
  for (std::uint32_t i = 0; i < n_; ++i) {
    const std::uint32_t zip = recordZip(array.at(i));
    encodeFixed32(zipsByState_.get() + i * kZipListEntrySize, zip);
    encodeFixed32(zipRecord(i) + kZipRecordZip, zip);
    if (poll()) return false;
    progress(kStoringZips, 50 * i / n_);
  }
  array.selectOrder(OrderKey);
  for (std::uint32_t i = 0; i < n_; ++i) {
    encodeFixed32(zipsByCity_.get() + i * kZipListEntrySize, recordZip(array.at(i)));
    if (poll()) return false;
    progress(kStoringZips, 50 + 50 * i / n_);
  }
  return true;
}

bool TableBuilder::storeCityKeys() {
  RecordArray& array = *array_;
  progress(kStoringCities, 0);
  if (poll()) return false;
  array.selectOrder(OrderCityStateKey);
  progress(kStoringCities, 25);
  if (poll()) return false;

  // City keys: one per distinct (key, CSTATE), grouped by CSTATE.
  std::uint32_t appended = 1;
  std::memcpy(cityKey(0), recordKey(array.at(0)), kKeySize);
  std::uint32_t last = 0;  // the array position of the record appended last
  for (std::uint32_t i = 1; i < n_; ++i) {
    const std::uint8_t* record = array.at(i);
    if (std::memcmp(recordKey(record), recordKey(array.at(last)), kKeySize) != 0 ||
        std::memcmp(recordCityState(record), recordCityState(array.at(last)), kStateCodeSize) !=
            0) {
      if (appended == k_) throw UserError();  // cannot happen: k_ counted the same pairs
      std::memcpy(cityKey(appended++), recordKey(record), kKeySize);
      last = i;
    }
    if (poll()) return false;
    progress(kStoringCities, 25 + 25 * i / n_);
  }

  array.selectOrder(OrderKey);
  progress(kStoringCities, 75);
  if (poll()) return false;

  // City records: one per distinct key; their links are filled later.
  appended = 1;
  std::memcpy(cityRecord(0) + kCityRecordKey, recordKey(array.at(0)), kKeySize);
  for (std::uint32_t i = 1; i < n_; ++i) {
    const std::uint8_t* key = recordKey(array.at(i));
    if (std::memcmp(key, cityRecord(appended - 1) + kCityRecordKey, kKeySize) != 0) {
      if (appended == c_) throw UserError();  // cannot happen: c_ counted the same keys
      std::memcpy(cityRecord(appended++) + kCityRecordKey, key, kKeySize);
    }
    if (poll()) return false;
    progress(kStoringCities, 75 + 25 * i / n_);
  }
  return true;
}

bool TableBuilder::storeStates() {
  RecordArray& array = *array_;
  progress(kStoringStates, 0);
  if (poll()) return false;
  array.selectOrder(OrderCityState);
  progress(kStoringStates, 50);
  if (poll()) return false;

  std::uint32_t appended = 1;
  std::memcpy(stateRecord(0) + kStateRecordCode, recordCityState(array.at(0)), kStateCodeSize);
  for (std::uint32_t i = 1; i < n_; ++i) {
    const std::uint8_t* code = recordCityState(array.at(i));
    if (std::memcmp(code, stateRecord(appended - 1) + kStateRecordCode, kStateCodeSize) != 0) {
      if (appended == s_) throw UserError();  // cannot happen: s_ counted the same codes
      std::memcpy(stateRecord(appended++) + kStateRecordCode, code, kStateCodeSize);
    }
    progress(kStoringStates, 50 + 50 * i / n_);
    if (poll()) return false;
  }
  return true;
}

}  // namespace qvx::internal
