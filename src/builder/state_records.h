// Stage 4 of the table build: the StateRecordTable, made in memory in its
// stored layout (storage/table_layout.h), one 10-byte record per state rank,
// ascending by code.
#ifndef QVX_BUILDER_STATE_RECORDS_H
#define QVX_BUILDER_STATE_RECORDS_H

#include <cstdint>
#include <vector>

#include "builder/record_ranks.h"

namespace qvx::internal {

// The state records with their codes; their links are 0. Raises
// std::bad_alloc.
std::vector<std::uint8_t> storeStates(const RecordRanks& ranks);

// Returns states with each state's run of ZipsByState (grouped by ZSTATE)
// and of the city keys (grouped by CSTATE) filled in: both lists ascend by
// state as the state records do. zipCountByState is no longer needed after
// it and is freed. REQUIRES: states is what storeStates(ranks) returned;
// zipCountByState counts the records by ZSTATE rank (packRecords).
std::vector<std::uint8_t> linkStates(std::vector<std::uint8_t> states, const RecordRanks& ranks,
                                     std::vector<std::uint32_t> zipCountByState);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_STATE_RECORDS_H
