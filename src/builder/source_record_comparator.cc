#include "builder/source_record_comparator.h"

#include <cstring>

#include "builder/source_record.h"

namespace qvx::internal {
namespace {

enum Field : std::uint8_t { kNoField = 0, kZip, kKey, kCityState, kZipState };

// The fields of each order, most significant first; kNoField ends a list.
constexpr Field kOrderFields[kLastSortOrder + 1][3] = {
    {kNoField, kNoField, kNoField},      // 0
    {kZip, kNoField, kNoField},          // 1
    {kKey, kNoField, kNoField},          // 2
    {kCityState, kNoField, kNoField},    // 3
    {kZipState, kNoField, kNoField},     // 4
    {kZip, kKey, kNoField},              // 5
    {kZip, kCityState, kNoField},        // 6
    {kKey, kZip, kNoField},              // 7
    {kKey, kCityState, kNoField},        // 8
    {kCityState, kZip, kNoField},        // 9
    {kCityState, kKey, kNoField},        // 10
    {kZip, kKey, kCityState},            // 11
    {kZip, kCityState, kKey},            // 12
    {kKey, kZip, kCityState},            // 13
    {kKey, kCityState, kZip},            // 14
    {kCityState, kZip, kKey},            // 15
    {kCityState, kKey, kZip},            // 16
};

int sign(int value) { return (value > 0) - (value < 0); }

int compareField(Field field, const std::uint8_t* a, const std::uint8_t* b) {
  switch (field) {
    case kZip: {
      const std::uint32_t x = recordZip(a), y = recordZip(b);
      return (x > y) - (x < y);
    }
    case kKey:
      return sign(std::memcmp(recordKey(a), recordKey(b), kKeySize));
    case kCityState:
      return sign(std::memcmp(recordCityState(a), recordCityState(b), kStateCodeSize));
    case kZipState:
      return sign(std::memcmp(recordZipState(a), recordZipState(b), kStateCodeSize));
    case kNoField:
      break;
  }
  return 0;
}

}  // namespace

bool orderProvides(std::uint32_t previous, std::uint32_t next) {
  if (next == OrderNone || next > kLastSortOrder) return false;
  if (previous > kLastSortOrder) return false;
  for (int i = 0; i < 3 && kOrderFields[next][i] != kNoField; ++i) {
    if (kOrderFields[previous][i] != kOrderFields[next][i]) return false;
  }
  return true;
}

std::int32_t SourceRecordComparator::compare(const std::uint8_t* a, const std::uint8_t* b) const {
  if (order > kLastSortOrder) return 0;
  for (Field field : kOrderFields[order]) {
    if (field == kNoField) break;
    const int result = compareField(field, a, b);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace qvx::internal
