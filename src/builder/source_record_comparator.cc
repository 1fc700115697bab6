/*
 * Holds each sort order as a row of fields and answers whether one order implies another by
 * comparing the two rows from the left.
 */
#include "builder/source_record_comparator.h"

namespace qvx::internal {
namespace {

enum Field : std::uint8_t { kNoField = 0, kZip, kKey, kCityState, kZipState };

// The fields of each order, most significant first; kNoField ends a list.
constexpr Field kOrderFields[kLastSortOrder + 1][3] = {
    {kNoField, kNoField, kNoField},    // 0
    {kZip, kNoField, kNoField},        // 1
    {kKey, kNoField, kNoField},        // 2
    {kCityState, kNoField, kNoField},  // 3
    {kZipState, kNoField, kNoField},   // 4
    {kZip, kKey, kNoField},            // 5
    {kZip, kCityState, kNoField},      // 6
    {kKey, kZip, kNoField},            // 7
    {kKey, kCityState, kNoField},      // 8
    {kCityState, kZip, kNoField},      // 9
    {kCityState, kKey, kNoField},      // 10
    {kZip, kKey, kCityState},          // 11
    {kZip, kCityState, kKey},          // 12
    {kKey, kZip, kCityState},          // 13
    {kKey, kCityState, kZip},          // 14
    {kCityState, kZip, kKey},          // 15
    {kCityState, kKey, kZip},          // 16
};

}  // namespace

bool orderProvides(std::uint32_t previous, std::uint32_t next) {
  // Only next needs the test for 0: a previous of 0 fails in the loop, since its row starts with
  // kNoField.
  if (next == OrderNone || next > kLastSortOrder) return false;
  if (previous > kLastSortOrder) return false;
  // Previous 11 provides 5, as zip and key match and row 5 then ends; 5 does not provide 11, since
  // kNoField meets kCityState at i = 2.
  for (int i = 0; i < 3 && kOrderFields[next][i] != kNoField; ++i) {
    if (kOrderFields[previous][i] != kOrderFields[next][i]) return false;
  }
  return true;
}

}  // namespace qvx::internal
