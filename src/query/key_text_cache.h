// KeyTextCache: the expanded texts of one stored table's coded keys, kept
// after their first expansion.
//
// Expanding a coded key walks the code tree bit by bit; a converter that
// answers many questions expands the same stored keys again and again. The
// cache expands each record's key once and afterwards copies the text out.
// Answers are exactly those of StoredKeyExpander::expand, including refusals,
// which are remembered too.
//
// Texts are copied out to the caller's buffers, never handed out from the
// cache, so no answer's lifetime depends on the cache growing. Memory grows
// with the distinct records asked for: at most 4 bytes per record of the
// table plus each expanded text and 2 bytes. One thread at a time.
#ifndef QVX_QUERY_KEY_TEXT_CACHE_H
#define QVX_QUERY_KEY_TEXT_CACHE_H

#include <cstdint>
#include <vector>

#include "codec/name_codec.h"
#include "query/stored_key_expander.h"

namespace qvx::internal {

class KeyTextCache {
 public:
  // Forgets every text and serves a table of recordCount records.
  void reset(std::uint32_t recordCount);

  // StoredKeyExpander::expand of key, the key of record number record.
  // REQUIRES: the same record number always comes with the same key.
  // A record at or beyond the table's count is expanded without caching.
  // Raises MemoryError (std::bad_alloc) when the cache cannot grow.
  int expand(StoredKeyExpander& expander, std::uint32_t record,
             const std::uint8_t key[kCodedKeySize], char* cityOut, char* stateOut);

 private:
  // Per record: kUnknown, kRefused, or kFirstText + the offset of its text
  // in pool_ (u16 city length, the city, the two state letters).
  static constexpr std::uint32_t kUnknown = 0;
  static constexpr std::uint32_t kRefused = 1;
  static constexpr std::uint32_t kFirstText = 2;

  std::uint32_t recordCount_ = 0;
  std::vector<std::uint32_t> entries_;  // allocated on first use
  std::vector<char> pool_;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_KEY_TEXT_CACHE_H
