// TableBuilder: turns the loaded SourceRecords into the two directories and
// six tables that follow the codec model in an index file, and enters their
// positions and counts into the header.
//
// It counts the distinct cities (keys), states (CSTATE) and city-state
// pairs, fills four of the six tables in memory, links them and writes them
// (the city records and the city keys are made as they are written). The records
// are viewed in a fixed sequence of orders: 16, then 2, 8, 4 (ZipsByState is
// taken in this order) and 2 (ZipsByCity is taken in this one). With the
// sort routine this sequence decides the order of ZIP numbers inside the
// runs of ZipsByCity and ZipsByState, so it is part of the file format.
// Order 16 holds no two equal records, so it is found without the sort
// routine (record_ranks.h); the rest of the sequence runs on packed numbers
// (packed_record.h) that the sort routine permutes exactly as the records.
// Counts, runs and links come from passes over the ranks. The state, city
// and ZIP records come out in their stored orders (by code, by key and by
// zip, each distinct).
//
// What a host sees of build is one fixed sequence of progress reports and
// cancellation polls, written down as a table in build_sequence.cc: the
// steps of work run at their points in it and neither report nor poll
// themselves. Progress goes to the process-wide SharedProgress record; two
// builders must not run at the same time. The builder does not own the array; the array
// must outlive build().
#ifndef QVX_BUILDER_TABLE_BUILDER_H
#define QVX_BUILDER_TABLE_BUILDER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "builder/progress.h"
#include "builder/ranked_bits.h"
#include "builder/record_array.h"
#include "builder/record_ranks.h"
#include "qvxconv.h"
#include "storage/index_header.h"
#include "storage/stream.h"
#include "storage/table_layout.h"

namespace qvx::internal {

class TableBuilder {
 public:
  TableBuilder() = default;
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;
  ~TableBuilder() = default;

  // Keeps array, which build views in order 16 (CSTATE, key, zip) without
  // sorting it. REQUIRES: array holds SourceRecords (RecordArray::init(count))
  // and is not changed until build returns.
  void attach(RecordArray& array);

  // Writes the regions at the stream's current position and fills the
  // header's table positions and counts (no other header field). Returns 1
  // when done, 0 when the cancel flag stopped it (nothing more is written;
  // later header fields stay unset). cancel and progress may be null.
  // Raises UserError for an array beyond the format's limits (no records,
  // more than 65535 records, cities or city keys, more than 256 states, a
  // zip above 99999 or twice) or a ZSTATE that is no record's CSTATE, before
  // anything is written: its tables could not hold such an array. (An index
  // run never hands it one: RecordCheck refuses the host's record first and
  // says which and why.) MemoryError (or std::bad_alloc) when memory runs
  // out; what the stream raises. When several records share a key but not
  // their CSTATE (a key codes its city's state, so an index run never makes
  // them), the city record takes the lowest of those states.
  // REQUIRES: attach was called.
  int build(Stream& stream, IndexHeader& header, CancelFlag* cancel, ProgressSink* progress);

  std::uint32_t recordCount() const { return n_; }
  std::uint32_t cityCount() const { return c_; }
  std::uint32_t stateCount() const { return s_; }
  std::uint32_t cityKeyCount() const { return k_; }

 private:
  // The sequence of build (build_sequence.cc): one table of every report
  // and poll a host sees, with the step of work done at each point.
  enum class Size : std::uint8_t;
  struct Polls;
  struct Step;
  static const Step kSequence[];
  bool walk(const Step& step);
  std::uint32_t pollCount(const Polls& polls, std::uint32_t item) const;
  bool polled(std::uint32_t count) const;
  std::uint32_t sizeOf(Size size, std::uint32_t item) const;
  void freeBuffers();
  void placeByZip();
  void allocate();

  // The steps of work, in the order of the sequence; none reports or polls.
  void rankRecords();
  void packRecords();
  void storeZipsByState();
  void sortByKeyAgain();
  void storeStates();
  void linkStates();
  void writeZipDirectory();
  void writeCityKeyDirectory();
  void writeZipTable();
  void writeCityTable();
  void writeStateTable();
  void writeZipsByCity();
  void writeZipsByState();
  void writeCityKeyTable();

  std::uint8_t* stateRecord(std::uint32_t j) const {
    return stateRecords_.get() + j * kStateRecordSize;
  }

  RecordArray* array_ = nullptr;
  // Set by build for its duration.
  Stream* stream_ = nullptr;
  IndexHeader* header_ = nullptr;
  CancelFlag* cancel_ = nullptr;
  ProgressSink* progress_ = nullptr;
  SharedProgress* shared_ = nullptr;  // when progress_ is set

  // Owned buffers, allocated once per build at their final sizes, in the
  // stored layouts: ZIPs by state (4n) and state records (10s). The other
  // regions are not held: the city records and city keys are made from the
  // ranks, the ZIP records from zips_ and byZip_ and ZipsByCity from
  // packed_ (in its last order) as they are written, a piece at a time.
  std::unique_ptr<std::uint8_t[]> zipsByState_;
  std::unique_ptr<std::uint8_t[]> stateRecords_;

  RecordRanks ranks_;
  // Every record packed (packed_record.h), in the order of the last sort.
  std::vector<std::uint64_t> packed_;
  // The records' ZIP numbers, and for the i-th smallest of them its
  // record's ZSTATE rank (bits 16-23) and key rank (bits 0-15).
  std::unique_ptr<RankedBits<kMaxZip + 1>> zips_;
  std::vector<std::uint32_t> byZip_;
  std::vector<std::uint32_t> zipCountByState_;  // records by ZSTATE rank
  std::vector<std::uint16_t> zipCountByKey_;    // records by key rank (at most 65535)

  std::uint32_t n_ = 0;  // records
  std::uint32_t c_ = 0;  // distinct keys
  std::uint32_t s_ = 0;  // distinct CSTATE values
  std::uint32_t k_ = 0;  // distinct (key, CSTATE) pairs
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_TABLE_BUILDER_H
