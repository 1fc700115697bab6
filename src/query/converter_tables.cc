#include "query/converter_tables.h"

namespace qvx::internal {

void ConverterTables::SetUp(Stream& stream, const IndexHeader& header,
                            const LazyImageStream* inPlaceSource) {
  cityKeyDirectory.Load(stream, header.cityKeyDirectoryOffset);
  zipDirectory.Load(stream, header.zipDirectoryOffset);
  stateTable.Load(stream, header.stateTableOffset, header.stateTableCount);
  cityTable.Attach(stream, header.cityTableOffset, header.cityTableCount);
  zipTable.Attach(stream, header.zipTableOffset, header.zipTableCount);
  cityKeys.Attach(stream, header.cityKeyTableOffset, header.cityKeyTableCount);
  zipsByState.Attach(stream, header.zipsByStateOffset, header.zipsByStateCount);
  zipsByCity.Attach(stream, header.zipsByCityOffset, header.zipsByCityCount);
  cityTable.ReadInPlaceFrom(inPlaceSource);
  zipTable.ReadInPlaceFrom(inPlaceSource);
  cityKeys.ReadInPlaceFrom(inPlaceSource);
  zipsByState.ReadInPlaceFrom(inPlaceSource);
  zipsByCity.ReadInPlaceFrom(inPlaceSource);
}

}  // namespace qvx::internal
