// ConverterTables: every structure through which a converter's queries reach
// its index file: two prefix directories, three sorted table readers and
// three range readers, in the order in which they are built and set up
// (destruction runs in reverse).
//
// All of them borrow one stream, which must outlive their use; none owns it.
// After setUp the two directories and the state table are resident; the other
// tables are read on demand, one window at a time.
#ifndef QVX_QUERY_CONVERTER_TABLES_H
#define QVX_QUERY_CONVERTER_TABLES_H

#include "query/city_table_reader.h"
#include "query/lazy_image_stream.h"
#include "query/prefix_directory.h"
#include "query/range_reader.h"
#include "query/state_table_reader.h"
#include "query/zip_table_reader.h"
#include "storage/index_header.h"
#include "storage/stream.h"
#include "storage/table_layout.h"

namespace qvx::internal {

struct ConverterTables {
  CityKeyDirectory cityKeyDirectory;
  ZipDirectory zipDirectory;
  StateTableReader stateTable;
  CityTableReader cityTable;
  ZipTableReader zipTable;
  RangeReader cityKeys{kCodedKeySize};
  RangeReader zipsByState{kZipListEntrySize};
  RangeReader zipsByCity{kZipListEntrySize};

  // Sets every structure up on its region, at the offsets and counts that
  // header gives: loads both directories and the whole state table, then
  // attaches the other five (reading nothing). When stream is a
  // LazyImageStream given as inPlaceSource too, those five read their records
  // in place once it holds the file's image. Raises FormatError when a loaded
  // region is cut short or a count or extent passes the format's limits,
  // MemoryError.
  void setUp(Stream& stream, const IndexHeader& header,
             const LazyImageStream* inPlaceSource = nullptr);
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_CONVERTER_TABLES_H
