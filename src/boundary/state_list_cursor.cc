#include "boundary/state_list_cursor.h"

#include "storage/table_layout.h"

namespace qvx::internal {

void StateListCursor::Clear() {
  items_.clear();
  reset(0);
}

void StateListCursor::FillAllStates(const StateTableReader& reader,
                                    const StateCodeConverter& codes) {
  Clear();
  if (!allStatesListed_) {
    allStates_.clear();
    for (std::uint32_t r = 0; r < reader.RecordCount(); ++r) {
      StateCodeText text;
      codes.CodeText(reinterpret_cast<const char*>(reader.RecordAt(r) + kStateRecordCode),
                     text.data());
      allStates_.push_back(text);
    }
    allStatesListed_ = true;
  }
  items_.assign(allStates_.begin(), allStates_.end());
  reset(static_cast<std::uint32_t>(items_.size()));
}

void StateListCursor::FillByCity(const CityKeyDirectory& directory, CityTableReader& reader,
                                 const char* city, const CityPrefix& prefix,
                                 StoredKeyExpander& keys, KeyTextCache& texts) {
  Clear();
  search_.find(directory, reader, city, prefix, keys, texts, items_);
  reset(static_cast<std::uint32_t>(items_.size()));
}

}  // namespace qvx::internal
