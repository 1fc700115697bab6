// StateListCursor: two-letter state codes, held as a list of short texts.
//
// Unlike the ZIP and city cursors it copies its answers at fill time, so
// its texts stay valid until its next fill or clear. Fills touch only
// resident records (the state table) or one window of the city table per
// directory bucket searched.
#ifndef QVX_BOUNDARY_STATE_LIST_CURSOR_H
#define QVX_BOUNDARY_STATE_LIST_CURSOR_H

#include <cstdint>
#include <vector>

#include "boundary/result_cursor.h"
#include "common/state_code_converter.h"
#include "query/state_table_reader.h"
#include "query/states_of_city.h"

namespace qvx::internal {

class StateListCursor final : public ResultCursor {
 public:
  // Lists the code of every state record, in stored order. The codes are
  // read from the table on the first call only and kept for the next ones,
  // so reader must be the same resident table on every call. Raises
  // MemoryError; the list is then left part-filled, so the caller Clears it.
  void fillAllStates(const StateTableReader& reader, const StateCodeConverter& codes);

  // Lists the states of city that StatesOfCity::find gives, in key order.
  // REQUIRES and raises as find does; after a failure the caller Clears the
  // list.
  void fillByCity(const CityKeyDirectory& directory, CityTableReader& reader, const char* city,
                  const CityPrefix& prefix, StoredKeyExpander& keys, KeyTextCache& texts);

  void clear() override;

 private:
  const char* itemAt(std::uint32_t p) noexcept override { return items_[p].data(); }

  std::vector<StateCodeText> items_;
  // Every state code of the table, once fillAllStates has listed them.
  std::vector<StateCodeText> allStates_;
  bool allStatesListed_ = false;
  StatesOfCity search_;
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_STATE_LIST_CURSOR_H
