// RecordArray: a fixed-size array of fixed-size records that owns its memory,
// sorted by the comparator in use.
//
// The array of SourceRecords (init(count)) uses its own
// SourceRecordComparator, whose order selectOrder changes; the lookups apply
// to that array only. Pointers handed out point into the array and stay valid
// until it is sorted again (any selectOrder or lookup may sort it) or
// re-initialised. One thread at a time.
//
// Reference path: an index run only fills the array (init, set) and hands it
// to the table builder, which ranks the records and sorts packed numbers
// (record_ranks.h, packed_layouts.h). selectOrder, sort, find and the lookups
// are the plain, obviously correct way of the same orders; the tests compare
// the fast path with them. Production code does not call them.
#ifndef QVX_BUILDER_RECORD_ARRAY_H
#define QVX_BUILDER_RECORD_ARRAY_H

#include <cstdint>
#include <memory>

#include "builder/record_comparator.h"
#include "builder/source_record_comparator.h"

namespace qvx::internal {

class RecordArray {
 public:
  RecordArray() = default;
  RecordArray(const RecordArray&) = delete;
  RecordArray& operator=(const RecordArray&) = delete;
  ~RecordArray() = default;

  // Frees any previous buffer; then, unless count * recordSize is 0 (which
  // leaves the array empty with count and size 0), allocates an uninitialised
  // buffer of count * recordSize bytes. Raises MemoryError (the array is
  // then empty). comparator must outlive the array's use of it.
  void init(std::uint32_t count, std::uint32_t recordSize, const RecordComparator* comparator);
  // init for SourceRecords (30 bytes) with the array's own comparator; the
  // order is left as it was (0 for a new array).
  void init(std::uint32_t count);

  std::uint32_t count() const { return count_; }
  std::uint32_t recordSize() const { return recordSize_; }

  // REQUIRES: index < count().
  std::uint8_t* at(std::uint32_t index) { return records_.get() + offsetOf(index); }
  const std::uint8_t* at(std::uint32_t index) const { return records_.get() + offsetOf(index); }
  // Copies one record to position index. REQUIRES: index < count().
  void set(std::uint32_t index, const std::uint8_t* record);

  // Makes order the current order of the own comparator and sorts the array,
  // unless order is 0 or above 16, or the current order already provides it
  // (orderProvides). REQUIRES: the array was initialised by init(count).
  void selectOrder(std::uint32_t order);
  std::uint32_t order() const { return own_.order; }

  // Sorts the whole array with the comparator in use (sortRecords).
  void sort();

  // Binary search for a record that compares equal to probe under the
  // comparator in use (only the fields of the current order need to be set
  // in probe). Returns 1 with index set, or 0: with index 0 on an empty
  // array, with index untouched otherwise. Among equal records any one may
  // be found. REQUIRES: the array is sorted by the comparator in use.
  int find(const std::uint8_t* probe, std::uint32_t& index) const;

  // Lookups on the array of SourceRecords; each selects its order first
  // (1, 1, 2, 2), so it may sort the array. Return 1 with out pointing into
  // the array, or 0 (out untouched) when no record matches.
  // The ZSTATE (2 bytes) of a record with that zip.
  int zipStateOf(std::uint32_t zip, const std::uint8_t*& out);
  // The key (22 bytes) of a record with that zip.
  int keyOf(std::uint32_t zip, const std::uint8_t*& out);
  // The CSTATE (2 bytes) of a record with that key (22 bytes).
  int cityStateOf(const std::uint8_t* key, const std::uint8_t*& out);
  // 1 if some record has both that key (22 bytes) and that CSTATE (2 bytes).
  int hasKeyInState(const std::uint8_t* key, const std::uint8_t* code);

 private:
  std::size_t offsetOf(std::uint32_t index) const {
    return static_cast<std::size_t>(index) * recordSize_;
  }
  template <typename Compare>
  int findBy(const std::uint8_t* probe, std::uint32_t& index, const Compare& compare) const;
  int findSourceRecordByZip(std::uint32_t zip, std::uint32_t& index);
  int findSourceRecordByKey(const std::uint8_t* key, std::uint32_t& index);

  std::unique_ptr<std::uint8_t[]> records_;
  std::uint32_t count_ = 0;
  std::uint32_t recordSize_ = 0;
  SourceRecordComparator own_;
  const RecordComparator* comparator_ = &own_;
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_ARRAY_H
