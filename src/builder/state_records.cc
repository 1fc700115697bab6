/*
 * Makes the state table in one buffer handed from storeStates, which sets each state's code, to
 * linkStates, which adds where its ZIPs and city keys start and how many there are.
 */
#include "builder/state_records.h"

#include <cassert>
#include <cstring>

#include "builder/source_record.h"
#include "storage/coding.h"
#include "storage/table_layout.h"

namespace qvx::internal {

std::vector<std::uint8_t> storeStates(const RecordRanks& ranks) {
  std::vector<std::uint8_t> states(std::size_t{kStateRecordSize} * ranks.stateCount());
  for (std::uint32_t t = 0; t < ranks.stateCount(); ++t) {
    std::memcpy(states.data() + t * kStateRecordSize + kStateRecordCode, ranks.stateCode(t),
                kStateCodeSize);
  }
  return states;
}

// Every run and index comes from the ranks and the counts: the lists are
// grouped by rank, in ascending order.
std::vector<std::uint8_t> linkStates(std::vector<std::uint8_t> states, const RecordRanks& ranks,
                                     std::vector<std::uint32_t> zipCountByState) {
  assert(states.size() == std::size_t{kStateRecordSize} * ranks.stateCount());
  assert(zipCountByState.size() == ranks.stateCount());
  // Running sums: ZIP counts of 3, 0 and 2 give firsts of 0, 3 and 3, so a state without ZIPs
  // still gets a first, with count 0.
  std::uint32_t zipFirst = 0;
  std::uint32_t cityFirst = 0;
  for (std::uint32_t t = 0; t < ranks.stateCount(); ++t) {
    std::uint8_t* state = states.data() + t * kStateRecordSize;
    // The casts keep the low 16 bits, so the counts and sums stored here must not exceed 65535.
    encodeFixed16(state + kStateRecordZipFirst, static_cast<std::uint16_t>(zipFirst));
    encodeFixed16(state + kStateRecordZipCount, static_cast<std::uint16_t>(zipCountByState[t]));
    zipFirst += zipCountByState[t];
    const std::uint32_t cityCount = ranks.pairCountOfState(t);
    encodeFixed16(state + kStateRecordCityFirst, static_cast<std::uint16_t>(cityFirst));
    encodeFixed16(state + kStateRecordCityCount, static_cast<std::uint16_t>(cityCount));
    cityFirst += cityCount;
  }
  // Returning the by-value parameter moves it, so the buffer is not copied.
  return states;
}

}  // namespace qvx::internal
