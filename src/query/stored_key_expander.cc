/*
 * Expands a stored key into local buffers and copies the text to the caller only once every check
 * has passed, so a rejected key leaves the outputs untouched.
 */
#include "query/stored_key_expander.h"

#include <cstring>

#include "common/stored_text.h"

namespace qvx::internal {

int StoredKeyExpander::expand(const std::uint8_t key[kCodedKeySize], char* cityOut,
                              char* stateOut) {
  // The repeat bit is tested before the codec runs, so such a key does not disturb the decoder's
  // state.
  if (codec_ == nullptr || (repeatMode_ && (key[0] & 1u) != 0)) return 0;
  char city[kExpandedCitySize];
  char state[3];
  if (!codec_->expandKey(key, city, state)) return 0;
  const std::size_t length = std::strlen(city);
  if (!isStoredCity(city, static_cast<std::uint32_t>(length)) ||
      !isStoredStateByte(static_cast<std::uint8_t>(state[0])) ||
      !isStoredStateByte(static_cast<std::uint8_t>(state[1]))) {
    return 0;
  }
  std::memcpy(cityOut, city, length + 1);
  if (stateOut != nullptr) std::memcpy(stateOut, state, 3);
  return 1;
}

}  // namespace qvx::internal
