#include "boundary/state_list_cursor.h"

#include <cstring>

#include "query/table_layout.h"

namespace qvx::internal {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whole zero-terminated texts equal apart from ASCII letter case.
bool equalIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

void StateListCursor::append(const char* code) {
  StateText text;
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
                                 const StoredKeyExpander& keys, KeyTextCache& texts) {
  Clear();
  // The first byte's low `known` bits are the prefix's; the others are free.
  // Buckets come in ascending order, so the states come in key order.
  const std::uint32_t known = prefix.bitCount < 8 ? prefix.bitCount : 8;
  const std::uint32_t fixedBits = prefix.bits[0] & ((1u << known) - 1);
  const std::uint32_t whole = prefix.bitCount / 8;
  for (std::uint32_t free = 0; free < (1u << (8 - known)); ++free) {
    const std::uint32_t bucket = fixedBits | (free << known);
    const RecordRun run = directory.EntryAt(bucket);
    if (run.count == 0) continue;
    reader.EnsureRun(run);
    // Keys sharing the prefix's whole bytes are neighbours in the sorted run:
    // find the first of them by halving, then walk while they last.
    std::uint32_t r = run.first;
    const std::uint32_t end = run.first + run.count;
    if (whole > 0) {
      std::uint32_t hi = end;
      while (r < hi) {
        const std::uint32_t mid = r + (hi - r) / 2;
        if (std::memcmp(reader.ResidentRecord(mid) + kCityRecordKey, prefix.bits, whole) < 0) {
          r = mid + 1;
        } else {
          hi = mid;
        }
      }
    }
    for (; r < end; ++r) {
      const std::uint8_t* key = reader.ResidentRecord(r) + kCityRecordKey;
      if (whole > 0 && std::memcmp(key, prefix.bits, whole) != 0) break;
      if (!prefix.matches(key)) continue;
      char state[3];
      if (texts.Expand(keys, r, key, city_, state) && equalIgnoringCase(city_, city)) append(state);
    }
  }
  reset(static_cast<std::uint32_t>(items_.size()));
}

}  // namespace qvx::internal
