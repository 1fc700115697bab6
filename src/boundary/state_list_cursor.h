// StateListCursor: two-letter state codes, held as a list of short texts.
//
// Unlike the ZIP and city cursors it copies its answers at fill time, so
// its texts stay valid until its next fill or Clear. Fills touch only
// resident records (the state table) or one window of the city table per
// directory bucket searched.
#ifndef QVX_BOUNDARY_STATE_LIST_CURSOR_H
#define QVX_BOUNDARY_STATE_LIST_CURSOR_H

#include <array>
#include <cstdint>
#include <vector>

#include "boundary/result_cursor.h"
#include "builder/state_code_converter.h"
#include "codec/name_codec.h"
#include "query/city_prefix.h"
#include "query/city_table_reader.h"
#include "query/key_text_cache.h"
#include "query/prefix_directory.h"
#include "query/state_table_reader.h"
#include "query/stored_key_expander.h"

namespace qvx::internal {

class StateListCursor final : public ResultCursor {
 public:
  // Lists the code of every state record, in stored order. Raises
  // MemoryError; the list is then left part-filled, so the caller Clears it.
  void FillAllStates(const StateTableReader& reader, const StateCodeConverter& codes);

  // Lists the state of every stored key whose city equals city (ignoring
  // ASCII letter case), in key order. It searches every directory bucket
  // that a key beginning with prefix can lie in; inside a bucket's run (sorted
  // by key) it halves down to the keys that share the prefix's whole bytes,
  // compares the remaining prefix bits before expanding a key, and confirms
  // each candidate by expanding it; a key that does not expand is skipped. On
  // a run that is not sorted (a damaged file) it may miss keys but never
  // leaves the run. REQUIRES: prefix is the city's
  // (NameCodec::compressCityPrefix); texts is the city table's cache. Raises FormatError when a
  // bucket's run lies outside the city table or is cut short, MemoryError; the caller then Clears
  // the list.
  void FillByCity(const CityKeyDirectory& directory, CityTableReader& reader, const char* city,
                  const CityPrefix& prefix, const StoredKeyExpander& keys, KeyTextCache& texts);

  void Clear() override;

 private:
  using StateText = std::array<char, 3>;

  const char* ItemAt(std::uint32_t p) noexcept override { return items_[p].data(); }
  void append(const char* code);

  std::vector<StateText> items_;
  // Work space of FillByCity, kept to avoid an allocation per key.
  char city_[kExpandedCitySize] = {};
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_STATE_LIST_CURSOR_H
