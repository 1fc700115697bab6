#include "query/states_of_city.h"

#include <cstdint>
#include <cstring>

#include "common/ascii.h"
#include "storage/table_layout.h"

namespace qvx::internal {

void StatesOfCity::find(const CityKeyDirectory& directory, CityTableReader& reader,
                        const char* city, const CityPrefix& prefix, StoredKeyExpander& keys,
                        KeyTextCache& texts, std::vector<StateCodeText>& states) {
  // The first byte's low `known` bits are the prefix's; the others are free.
  // Buckets come in ascending order, so the states come in key order.
  const std::uint32_t known = prefix.bitCount < 8 ? prefix.bitCount : 8;
  const std::uint32_t fixedBits = prefix.bits[0] & ((1u << known) - 1);
  const std::uint32_t whole = prefix.bitCount / 8;
  for (std::uint32_t free = 0; free < (1u << (8 - known)); ++free) {
    const std::uint32_t bucket = fixedBits | (free << known);
    const RecordRun run = directory.entryAt(bucket);
    if (run.count == 0) continue;
    reader.ensureRun(run);
    // Keys sharing the prefix's whole bytes are neighbours in the sorted run:
    // find the first of them by halving, then walk while they last.
    std::uint32_t r = run.first;
    const std::uint32_t end = run.first + run.count;
    if (whole > 0) {
      std::uint32_t hi = end;
      while (r < hi) {
        const std::uint32_t mid = r + (hi - r) / 2;
        if (std::memcmp(reader.residentRecord(mid) + kCityRecordKey, prefix.bits, whole) < 0) {
          r = mid + 1;
        } else {
          hi = mid;
        }
      }
    }
    for (; r < end; ++r) {
      const std::uint8_t* key = reader.residentRecord(r) + kCityRecordKey;
      if (whole > 0 && std::memcmp(key, prefix.bits, whole) != 0) break;
      if (!prefix.matches(key)) continue;
      StateCodeText state = {};
      if (texts.expand(keys, r, key, city_, state.data()) && equalIgnoringCase(city_, city)) {
        state[2] = '\0';
        states.push_back(state);
      }
    }
  }
}

}  // namespace qvx::internal
