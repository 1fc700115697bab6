/*
 * Prepares all query structures from the header's offsets and counts, first loading, then
 * attaching, then passing on the in-place source. A failure leaves the later members not set up,
 * so the tables are ready only once setUp has returned.
 */
#include "query/converter_tables.h"

namespace qvx::internal {

void ConverterTables::setUp(Stream& stream, const IndexHeader& header,
                            const LazyImageStream* inPlaceSource) {
  cityKeyDirectory.load(stream, header.cityKeyDirectoryOffset);
  zipDirectory.load(stream, header.zipDirectoryOffset);
  stateTable.load(stream, header.stateTableOffset, header.stateTableCount);
  cityTable.checkedAttach(stream, header.cityTableOffset, header.cityTableCount);
  zipTable.checkedAttach(stream, header.zipTableOffset, header.zipTableCount);
  cityKeys.checkedAttach(stream, header.cityKeyTableOffset, header.cityKeyTableCount);
  zipsByState.checkedAttach(stream, header.zipsByStateOffset, header.zipsByStateCount);
  zipsByCity.checkedAttach(stream, header.zipsByCityOffset, header.zipsByCityCount);
  // Only the windowed readers take the source; the directories and state table were loaded above.
  cityTable.readInPlaceFrom(inPlaceSource);
  zipTable.readInPlaceFrom(inPlaceSource);
  cityKeys.readInPlaceFrom(inPlaceSource);
  zipsByState.readInPlaceFrom(inPlaceSource);
  zipsByCity.readInPlaceFrom(inPlaceSource);
}

}  // namespace qvx::internal
