// TableBuilder: the step that links the states to their runs. (A city's
// run of ZipsByCity and its state, and a ZIP record's state and city, follow
// from the counts and the ranks: the writer puts them in the records as it
// makes them.) Every run and index comes from the ranks and the counts that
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

}  // namespace qvx::internal
