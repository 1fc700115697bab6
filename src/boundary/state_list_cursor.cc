/*
 * Fills one list of state codes from either the state table or a city search, and restarts the
 * walk over it after each fill.
 */
#include "boundary/state_list_cursor.h"

#include "storage/table_layout.h"

namespace qvx::internal {

void StateListCursor::clear() {
  items_.clear();
  reset(0);
}

void StateListCursor::fillAllStates(const StateTableReader& reader,
                                    const StateCodeConverter& codes) {
  clear();
  // A listing that failed halfway left the flag false, so the next call starts again from an empty
  // list.
  if (!allStatesListed_) {
    allStates_.clear();
    for (std::uint32_t r = 0; r < reader.recordCount(); ++r) {
      StateCodeText text;
      codes.codeText(reinterpret_cast<const char*>(reader.checkedRecordAt(r) + kStateRecordCode),
                     text.data());
      allStates_.push_back(text);
    }
    allStatesListed_ = true;
  }
  // Copied, not moved, because the next clear or city search empties items_ while allStates_ must
  // last.
  items_.assign(allStates_.begin(), allStates_.end());
  reset(static_cast<std::uint32_t>(items_.size()));
}

void StateListCursor::fillByCity(const CityKeyDirectory& directory, CityTableReader& reader,
                                 const char* city, const CityPrefix& prefix,
                                 StoredKeyExpander& keys, KeyTextCache& texts) {
  clear();
  search_.find(directory, reader, city, prefix, keys, texts, items_);
  reset(static_cast<std::uint32_t>(items_.size()));
}

}  // namespace qvx::internal
