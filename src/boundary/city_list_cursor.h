// CityListCursor: the city names of a run of CityKeyTable.
//
// fill expands every coded key of the run once, through the table's text
// cache, so that a key that cannot be expanded (only a damaged file holds
// one) fails the query instead of reaching the host. It keeps the range
// reader's view and copies one city name per Next or Prev out of the cache
// into its own buffer, without its state. The buffer holds the longest name a
// key can expand to, so no name is cut.
#ifndef QVX_BOUNDARY_CITY_LIST_CURSOR_H
#define QVX_BOUNDARY_CITY_LIST_CURSOR_H

#include <cstdint>

#include "boundary/result_cursor.h"
#include "codec/name_codec.h"
#include "query/key_text_cache.h"
#include "query/range_view.h"
#include "query/stored_key_expander.h"

namespace qvx::internal {

class CityListCursor final : public ResultCursor {
 public:
  // Walks the records of view (22-byte coded keys, records first on of
  // their table) from the first on, expanding them through texts, the cache
  // of that table. view, keys and texts are borrowed: view must stay as it
  // is while the cursor is walked (the converter refills or clears the
  // cursor whenever the view's reader changes it). Returns the count.
  // Raises FormatError when a key does not expand (the cursor is then left
  // for the caller to clear) and MemoryError when the cache cannot grow.
  std::uint32_t fill(const RangeView& view, std::uint32_t first, StoredKeyExpander& keys,
                     KeyTextCache& texts);
  void clear() override;

 private:
  const char* itemAt(std::uint32_t p) noexcept override;

  const RangeView* source_ = nullptr;
  std::uint32_t first_ = 0;
  StoredKeyExpander* keys_ = nullptr;
  KeyTextCache* texts_ = nullptr;
  char text_[kExpandedCitySize] = {};
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_CITY_LIST_CURSOR_H
