#include "boundary/state_list_cursor.h"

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
    codes.CodeText(reinterpret_cast<const char*>(reader.RecordAt(r) + kStateCodeOffset), text);
    append(text);
  }
  reset(static_cast<std::uint32_t>(items_.size()));
}

void StateListCursor::FillByCity(const CityKeyDirectory& directory, CityTableReader& reader,
                                 const char* city, const CityPrefix& prefix, NameCodec& codec) {
  Clear();
  // The first byte's low `known` bits are the prefix's; the others are free.
  // Buckets come in ascending order, so the states come in key order.
  const std::uint32_t known = prefix.bitCount < 8 ? prefix.bitCount : 8;
  const std::uint32_t fixedBits = prefix.bits[0] & ((1u << known) - 1);
  for (std::uint32_t free = 0; free < (1u << (8 - known)); ++free) {
    const std::uint32_t bucket = fixedBits | (free << known);
    const RecordRun run = directory.EntryAt(bucket);
    if (run.count == 0) continue;
    reader.EnsureRun(run);
    for (std::uint32_t r = run.first; r < run.first + run.count; ++r) {
      const std::uint8_t* key = reader.ResidentRecord(r) + kCityKeyOffset;
      if (!prefix.matches(key)) continue;
      char state[3];
      if (codec.expandKey(key, city_, state) && equalIgnoringCase(city_, city)) append(state);
    }
  }
  reset(static_cast<std::uint32_t>(items_.size()));
}

}  // namespace qvx::internal
