#include "boundary/state_list_cursor.h"

#include "storage/table_layout.h"

namespace qvx::internal {

void StateListCursor::append(const char* code) {
  StateCodeText text;
  text[0] = code[0];
  text[1] = code[1];
  text[2] = '\0';
  items_.push_back(text);
}

void StateListCursor::Clear() {
  items_.clear();
  reset(0);
}

void StateListCursor::FillAllStates(const StateTableReader& reader,
                                    const StateCodeConverter& codes) {
  Clear();
  for (std::uint32_t r = 0; r < reader.RecordCount(); ++r) {
    char text[3];
    codes.CodeText(reinterpret_cast<const char*>(reader.RecordAt(r) + kStateRecordCode), text);
    append(text);
  }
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
