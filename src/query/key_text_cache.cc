/*
 * Remembers the outcome of expanding each record's key, so that later requests copy the text from
 * one shared pool. expand calls the expander only while a record's entry is unknown. reset must
 * come first to set the table's size: until then the count is 0 and every key is expanded without
 * caching.
 */
#include "query/key_text_cache.h"

#include <cstring>

namespace qvx::internal {
namespace {

void copyOut(const char* stored, char* cityOut, char* stateOut) {
  const std::uint32_t length =
      static_cast<std::uint8_t>(stored[0]) |
      (static_cast<std::uint32_t>(static_cast<std::uint8_t>(stored[1])) << 8);
  std::memcpy(cityOut, stored + 2, length);
  cityOut[length] = '\0';
  if (stateOut != nullptr) {
    stateOut[0] = stored[2 + length];
    stateOut[1] = stored[3 + length];
    stateOut[2] = '\0';
  }
}

}  // namespace

void KeyTextCache::reset(std::uint32_t recordCount) {
  recordCount_ = recordCount;
  entries_.clear();
  entries_.shrink_to_fit();
  pool_.clear();
  pool_.shrink_to_fit();
}

int KeyTextCache::expand(StoredKeyExpander& expander, std::uint32_t record,
                         const std::uint8_t key[kCodedKeySize], char* cityOut, char* stateOut) {
  if (record >= recordCount_) return expander.expand(key, cityOut, stateOut);
  if (entries_.empty()) entries_.assign(recordCount_, kUnknown);
  const std::uint32_t entry = entries_[record];
  if (entry == kRefused) return 0;
  if (entry >= kFirstText) {
    copyOut(pool_.data() + (entry - kFirstText), cityOut, stateOut);
    return 1;
  }
  char city[kExpandedCitySize];
  char state[3];
  if (!expander.expand(key, city, state)) {
    entries_[record] = kRefused;
    return 0;
  }
  const std::size_t length = std::strlen(city);
  const std::size_t offset = pool_.size();
  pool_.resize(offset + 2 + length + 2);
  // Taken only after the resize, which may move the pool.
  char* stored = pool_.data() + offset;
  stored[0] = static_cast<char>(length & 0xFF);
  stored[1] = static_cast<char>(length >> 8);
  std::memcpy(stored + 2, city, length);
  stored[2 + length] = state[0];
  stored[3 + length] = state[1];
  // Written last, so a pool that fails to grow leaves the record unknown and a later call tries
  // again. The first text gets entry 2; with a 5-letter city it takes 9 bytes, so the next text
  // gets entry 11.
  entries_[record] = kFirstText + static_cast<std::uint32_t>(offset);
  copyOut(stored, cityOut, stateOut);
  return 1;
}

}  // namespace qvx::internal
