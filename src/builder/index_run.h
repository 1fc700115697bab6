// runIndexBuild: one run of the index creator, from a host's data source to a
// complete index file.
//
// The run reads the source twice. The first pass trains the name codec on
// every normalized, upper-cased city-plus-state key text; the model is
// written to the file and read back from it, so the keys are coded with
// exactly the model the file holds. The second pass turns every record into a
// SourceRecord; buildTables then writes the tables and the header is
// completed with the data date.
//
// The file is written under a temporary name in the target's directory and
// moved onto path only once it is complete; a cancelled or failed run removes
// its temporary file and leaves whatever was at path untouched.
//
// Sources the format cannot hold are refused with UserError before any table
// is written: more than 65535 records, a number of delivered records that
// differs from RecordCount, a null text, a city that is empty after
// normalizeName, a key whose coded form exceeds 22 bytes, a ZIP number above
// 99999 or occurring twice, more than 256 states, a ZSTATE that is no
// record's CSTATE.
//
// Two runs must not execute at the same time in one process (they share the
// table builder's progress record).
#ifndef QVX_BUILDER_INDEX_RUN_H
#define QVX_BUILDER_INDEX_RUN_H

#include <cstdint>

#include "qvxconv.h"
#include "storage/stream_opener.h"

namespace qvx::internal {

// Runs a build. Returns CreateOk (0, the file at path is complete),
// CreateCancelled (1, the cancel flag stopped it) or CreateNoRecords (2,
// RecordCount was 0; nothing else was done). cancel and progress may be null.
// Raises the failure that ended the run: UserError for a refused source,
// FileError, MemoryError, FormatError (a model that does not read back).
// REQUIRES: source, date and path are not null; path is zero-terminated.
std::int32_t runIndexBuild(StreamOpener& opener, DataSource& source, const DataDate& date,
                           const char* path, CancelFlag* cancel, ProgressSink* progress);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_INDEX_RUN_H
