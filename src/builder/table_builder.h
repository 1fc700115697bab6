// buildTables: turns the loaded SourceRecords into the two directories and
// six tables that follow the codec model in an index file, and enters their
// positions and counts into the header.
//
// The build is a chain of stages, each a function whose inputs and outputs
// are values, declared with its contract in its own header:
//
//   1. rankRecords (record_ranks.h): the array -> the ranks of its states,
//      keys and (key, CSTATE) pairs, and order 16 as sorted numbers.
//   2. packRecords, placeByZip (packed_records.h): order 16 -> packed
//      records (packed_layouts.h) and the runs' sizes; the records by ZIP.
//   3. sortForZipsByState, zipsByStateOf, sortForZipsByCity: the packed
//      records through the fixed sequence of orders; the ZipsByState region.
//   4. storeStates, linkStates (state_records.h): the StateRecordTable.
//   5. write... (table_writer.h): the regions, in file order.
//
// Each product is freed by the last stage that reads it. Counts, runs and
// links come from passes over the ranks. The state, city and ZIP records
// come out in their stored orders (by code, by key and by zip, each
// distinct).
//
// What a host sees of a build is one fixed sequence of progress reports and
// cancellation polls, written down as a table in build_sequence.cc: the
// stages run at their points in it and neither report nor poll themselves.
// Progress goes to the process-wide SharedProgress record; two builds must
// not run at the same time.
#ifndef QVX_BUILDER_TABLE_BUILDER_H
#define QVX_BUILDER_TABLE_BUILDER_H

#include <cstdint>

#include "builder/record_array.h"
#include "qvxconv.h"
#include "storage/index_header.h"
#include "storage/stream.h"

namespace qvx::internal {

// The distinct values a build found (set once the records are ranked).
struct TableCounts {
  std::uint32_t records = 0;   // n
  std::uint32_t cities = 0;    // c: distinct keys
  std::uint32_t states = 0;    // s: distinct CSTATE values
  std::uint32_t cityKeys = 0;  // k: distinct (key, CSTATE) pairs
};

// Writes the regions at the stream's current position and fills the
// header's table positions and counts (no other header field). Returns true
// when done, false when the cancel flag stopped it (nothing more is written;
// later header fields stay unset). cancel, progress and counts may be null;
// counts receives what the ranking found.
//
// Raises UserError for an array beyond the format's limits (no records, more
// than 65535 records, cities or city keys, more than 256 states, a zip above
// 99999 or twice) or a ZSTATE that is no record's CSTATE, before anything is
// written: its tables could not hold such an array. (An index run never
// hands it one: RecordCheck refuses the host's record first and says which
// and why.) std::bad_alloc when memory runs out; what the stream raises.
// When several records share a key but not their CSTATE (a key codes its
// city's state, so an index run never makes them), the city record takes the
// lowest of those states.
// REQUIRES: array holds SourceRecords (RecordArray::init(count)) and is not
// changed until buildTables returns.
bool buildTables(const RecordArray& array, Stream& stream, IndexHeader& header, CancelFlag* cancel,
                 ProgressSink* progress, TableCounts* counts = nullptr);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_TABLE_BUILDER_H
