/*
 * Holds fixed-size records in one contiguous buffer and sorts and searches them with either a
 * caller's comparator or the array's own source-record comparison. A lookup by ZIP or key first
 * selects the order it needs, which may re-sort the buffer in place, and then runs a binary search
 * with a probe record. Indexes and returned pointers name positions in that buffer, so a later
 * sort can put another record there.
 */
#include "builder/record_array.h"

#include <cassert>
#include <cstring>
#include <new>
#include <utility>

#include "builder/record_sort.h"
#include "builder/source_record.h"
#include "common/failure.h"

namespace qvx::internal {

// The old buffer is released and the sizes zeroed first, so a zero size or a MemoryError leaves an
// empty array. The new bytes are uninitialized until set fills them. The comparator is kept by
// pointer and must outlive its use here.
void RecordArray::init(std::uint32_t count, std::uint32_t recordSize,
                       const RecordComparator* comparator) {
  records_.reset();
  count_ = 0;
  recordSize_ = 0;
  comparator_ = comparator;
  // Multiplied in 64 bits, because 65536 records of 65536 bytes would wrap to 0 in 32.
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * recordSize;
  if (bytes == 0) return;
  if (bytes > SIZE_MAX) throw MemoryError();
  records_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
  if (!records_) throw MemoryError();
  count_ = count;
  recordSize_ = recordSize;
}

void RecordArray::init(std::uint32_t count) { init(count, kSourceRecordSize, &own_); }

void RecordArray::set(std::uint32_t index, const std::uint8_t* record) {
  assert(index < count_);
  std::memcpy(at(index), record, recordSize_);
}

void RecordArray::selectOrder(std::uint32_t order) {
  assert(comparator_ == &own_);
  const std::uint32_t previous = own_.order;
  own_.order = order;
  if (order == OrderNone || order > kLastSortOrder) return;
  // Where the previous order already provides the new one, the records stay put, ties included.
  if (orderProvides(previous, order)) return;
  sort();
}

namespace {

// The sort with the comparison of one order compiled in.
template <std::uint32_t kOrder>
void sortInOrder(std::uint8_t* records, std::uint32_t count) {
  sortRecordsBy(records, count, kSourceRecordSize,
                [](const std::uint8_t* a, const std::uint8_t* b) {
                  return compareSourceRecords(kOrder, a, b);
                });
}

// Turns the runtime order into a template argument: the fold compares it with each constant and
// runs the one sort that matches.
template <std::uint32_t... kOrders>
void sortSourceRecords(std::uint32_t order, std::uint8_t* records, std::uint32_t count,
                       std::integer_sequence<std::uint32_t, kOrders...>) {
  ((order == kOrders ? sortInOrder<kOrders>(records, count) : void()), ...);
}

}  // namespace

void RecordArray::sort() {
  if (comparator_ != &own_ || own_.order == OrderNone || own_.order > kLastSortOrder) {
    sortRecords(records_.get(), count_, recordSize_, *comparator_);
    return;
  }
  // The array's own comparison, inlined into the sort: the same routine and
  // the same results, without a virtual call and a choice of fields per
  // comparison.
  sortSourceRecords(own_.order, records_.get(), count_,
                    std::make_integer_sequence<std::uint32_t, kLastSortOrder + 1>());
}

int RecordArray::find(const std::uint8_t* probe, std::uint32_t& index) const {
  if (comparator_ != &own_) {
    return findBy(probe, index, [this](const std::uint8_t* a, const std::uint8_t* b) {
      return comparator_->compare(a, b);
    });
  }
  const std::uint32_t order = own_.order;
  return findBy(probe, index, [order](const std::uint8_t* a, const std::uint8_t* b) {
    return compareSourceRecords(order, a, b);
  });
}

// Narrows until lo and hi are adjacent, then compares both, since mid never reaches either end. Of
// five records, a probe equal to the last visits 2 and 3, then checks 3 and 4. Among equal records
// any may be returned. A miss leaves index unchanged, except that an empty array sets it to 0.
template <typename Compare>
int RecordArray::findBy(const std::uint8_t* probe, std::uint32_t& index,
                        const Compare& compare) const {
  if (count_ == 0) {
    index = 0;
    return 0;
  }
  std::uint32_t lo = 0;
  std::uint32_t hi = count_ - 1;
  while (hi - lo > 1) {
    const std::uint32_t mid = static_cast<std::uint32_t>((std::uint64_t{lo} + hi) / 2);
    const std::int32_t r = compare(probe, at(mid));
    if (r == 0) {
      index = mid;
      return 1;
    }
    if (r < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  if (compare(probe, at(lo)) == 0) {
    index = lo;
    return 1;
  }
  if (compare(probe, at(hi)) == 0) {
    index = hi;
    return 1;
  }
  return 0;
}

int RecordArray::findSourceRecordByZip(std::uint32_t zip, std::uint32_t& index) {
  selectOrder(OrderZip);
  std::uint8_t probe[kSourceRecordSize] = {};
  setRecordZip(probe, zip);
  return find(probe, index);
}

int RecordArray::findSourceRecordByKey(const std::uint8_t* key, std::uint32_t& index) {
  selectOrder(OrderKey);
  std::uint8_t probe[kSourceRecordSize] = {};
  std::memcpy(recordKey(probe), key, kCodedKeySize);
  return find(probe, index);
}

// On success out points into the array's buffer, so use or copy it before a lookup in another
// order; on a miss it is untouched.
int RecordArray::zipStateOf(std::uint32_t zip, const std::uint8_t*& out) {
  std::uint32_t index = 0;
  if (!findSourceRecordByZip(zip, index)) return 0;
  out = recordZipState(at(index));
  return 1;
}

int RecordArray::keyOf(std::uint32_t zip, const std::uint8_t*& out) {
  std::uint32_t index = 0;
  if (!findSourceRecordByZip(zip, index)) return 0;
  out = recordKey(at(index));
  return 1;
}

int RecordArray::cityStateOf(const std::uint8_t* key, const std::uint8_t*& out) {
  std::uint32_t index = 0;
  if (!findSourceRecordByKey(key, index)) return 0;
  out = recordCityState(at(index));
  return 1;
}

// The search may land anywhere in the run of records sharing the key, so the scan steps back to
// its start before testing states. With the run at 4 to 7 and a hit at 5, it tests from 4 onward.
int RecordArray::hasKeyInState(const std::uint8_t* key, const std::uint8_t* code) {
  std::uint32_t index = 0;
  if (!findSourceRecordByKey(key, index)) return 0;
  while (index > 0 && std::memcmp(recordKey(at(index - 1)), key, kCodedKeySize) == 0) --index;
  for (; index < count_ && std::memcmp(recordKey(at(index)), key, kCodedKeySize) == 0; ++index) {
    if (std::memcmp(recordCityState(at(index)), code, kStateCodeSize) == 0) return 1;
  }
  return 0;
}

}  // namespace qvx::internal
