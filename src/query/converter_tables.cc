#include "query/converter_tables.h"

namespace qvx::internal {

void ConverterTables::SetUp(Stream& stream, const IndexHeader& header) {
  cityKeyDirectory.Load(stream, header.cityKeyDirectoryOffset);
  zipDirectory.Load(stream, header.zipDirectoryOffset);
  stateTable.Load(stream, header.stateTableOffset, header.stateTableCount);
  cityTable.Attach(stream, header.cityTableOffset, header.cityTableCount);
  zipTable.Attach(stream, header.zipTableOffset, header.zipTableCount);
  cityKeys.Attach(stream, header.cityKeyTableOffset, header.cityKeyTableCount);
  zipsByState.Attach(stream, header.zipsByStateOffset, header.zipsByStateCount);
  zipsByCity.Attach(stream, header.zipsByCityOffset, header.zipsByCityCount);
}

}  // namespace qvx::internal
