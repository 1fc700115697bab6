// TableBuilder: turns the loaded SourceRecords into the two directories and
// six tables that follow the codec model in an index file, and enters their
// positions and counts into the header.
//
// It counts the distinct cities (keys), states (CSTATE) and city-state
// pairs, fills six tables in memory, links them, sorts three of them and
// writes them. The array is viewed in a fixed sequence of orders (16 at
// attach, then 3, 2, 8, 4, 2, 10, 2, 3, 1, 2, 1, 2, 1); with the sort
// routine this sequence decides the order of ZIP numbers inside the runs of
// ZipsByCity and ZipsByState, so it is part of the file format.
//
// Progress goes to the process-wide SharedProgress record; two builders must
// not run at the same time. The builder does not own the array; the array
// must outlive build().
#ifndef QVX_BUILDER_TABLE_BUILDER_H
#define QVX_BUILDER_TABLE_BUILDER_H

#include <cstdint>
#include <memory>

#include "builder/record_array.h"
#include "storage/table_layout.h"
#include "qvxconv.h"
#include "storage/index_header.h"
#include "storage/stream.h"

namespace qvx::internal {

class TableBuilder {
 public:
  TableBuilder() = default;
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;
  ~TableBuilder() = default;

  // Keeps array and selects order 16 (CSTATE, key, zip) on it, which sorts
  // it. REQUIRES: array holds SourceRecords (RecordArray::init(count)).
  void attach(RecordArray& array);

  // Writes the regions at the stream's current position and fills the
  // header's table positions and counts (no other header field). Returns 1
  // when done, 0 when the cancel flag stopped it (nothing more is written;
  // later header fields stay unset). cancel and progress may be null.
  // Raises UserError for an array beyond the format's limits (no records,
  // more than 65535 records, cities or city keys, more than 256 states) or a
  // ZSTATE that is no record's CSTATE, before anything is written;
  // MemoryError when a buffer cannot be allocated; what the stream raises.
  // REQUIRES: attach was called; every zip of the array is distinct.
  int build(Stream& stream, IndexHeader& header, CancelFlag* cancel, ProgressSink* progress);

  std::uint32_t recordCount() const { return n_; }
  std::uint32_t cityCount() const { return c_; }
  std::uint32_t stateCount() const { return s_; }
  std::uint32_t cityKeyCount() const { return k_; }

 private:
  bool poll() const { return cancel_ != nullptr && cancel_->IsCancelled() != 0; }
  void progress(const char* message, std::uint32_t percent) const;
  void freeBuffers();
  void checkLimits() const;

  // The steps of build; each returns false when a poll saw the cancel flag.
  bool count();
  void allocate();
  bool storeZipNumbers();
  bool storeCityKeys();
  bool storeStates();
  bool linkStates();
  bool linkCities();
  bool linkZipRecords();
  bool write(Stream& stream, IndexHeader& header);

  // The index of the first state record whose code is code; false when the
  // cancel flag was seen while searching. Raises UserError when no state
  // record has that code.
  bool stateIndexOf(const std::uint8_t* code, std::uint8_t& index) const;

  std::uint8_t* stateRecord(std::uint32_t j) const {
    return stateRecords_.get() + j * kStateRecordSize;
  }
  std::uint8_t* cityRecord(std::uint32_t i) const {
    return cityRecords_.get() + i * kCityRecordSize;
  }
  std::uint8_t* zipRecord(std::uint32_t i) const { return zipRecords_.get() + i * kZipRecordSize; }
  std::uint8_t* cityKey(std::uint32_t i) const { return cityKeys_.get() + i * kCityKeyEntrySize; }

  RecordArray* array_ = nullptr;
  CancelFlag* cancel_ = nullptr;
  ProgressSink* progress_ = nullptr;

  // Owned buffers, allocated once per build at their final sizes, in the
  // stored layouts: ZIPs by state (4n), ZIPs by city (4n), city keys (22k),
  // state records (10s), city records (27c), ZIP records (7n).
  std::unique_ptr<std::uint8_t[]> zipsByState_;
  std::unique_ptr<std::uint8_t[]> zipsByCity_;
  std::unique_ptr<std::uint8_t[]> cityKeys_;
  std::unique_ptr<std::uint8_t[]> stateRecords_;
  std::unique_ptr<std::uint8_t[]> cityRecords_;
  std::unique_ptr<std::uint8_t[]> zipRecords_;

  std::uint32_t n_ = 0;  // records
  std::uint32_t c_ = 0;  // distinct keys
  std::uint32_t s_ = 0;  // distinct CSTATE values
  std::uint32_t k_ = 0;  // distinct (key, CSTATE) pairs
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_TABLE_BUILDER_H
