// TableBuilder: the steps that link states, cities and ZIP records to one
// another. Every run and index comes from the ranks and the counts that
// packRecords made: the lists are grouped by rank, in ascending order.
#include <cstring>

#include "builder/table_builder.h"

namespace qvx::internal {

// Each state's run of ZipsByState (grouped by ZSTATE) and of the city keys
// (grouped by CSTATE); both lists ascend by state as the state records do.
void TableBuilder::linkStates() {
  std::uint32_t zipFirst = 0;
  std::uint32_t cityFirst = 0;
  for (std::uint32_t t = 0; t < s_; ++t) {
    std::uint8_t* state = stateRecord(t);
    encodeFixed16(state + kStateRecordZipFirst, static_cast<std::uint16_t>(zipFirst));
    encodeFixed16(state + kStateRecordZipCount, static_cast<std::uint16_t>(zipCountByState_[t]));
    zipFirst += zipCountByState_[t];
    const std::uint32_t cityCount = ranks_.pairCountOfState(t);
    encodeFixed16(state + kStateRecordCityFirst, static_cast<std::uint16_t>(cityFirst));
    encodeFixed16(state + kStateRecordCityCount, static_cast<std::uint16_t>(cityCount));
    cityFirst += cityCount;
  }
}

// The ZIP records in ascending zip order, each with its state (its ZSTATE)
// and its city (its key among the city records). A city's run of ZipsByCity
// and its state follow from the counts and the ranks: writeCityTable puts
// them in the city records as it makes them.
void TableBuilder::linkZipRecords() {
  for (std::uint32_t i = 0; i < n_; ++i) {
    const std::uint64_t links = byZip_[i];
    std::uint8_t* record = zipRecord(i);
    encodeFixed32(record + kZipRecordZip, static_cast<std::uint32_t>(links >> 32));
    record[kZipRecordStateIndex] = static_cast<std::uint8_t>(links >> 16);
    encodeFixed16(record + kZipRecordCityIndex, static_cast<std::uint16_t>(links));
  }
}

}  // namespace qvx::internal
