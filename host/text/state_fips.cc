/*
 * Finds a state's two digits by binary search in a constant sorted table and puts them before a
 * county's three digits. countyFipsOf relies on stateFipsOf for the state, and both answer input
 * they cannot use with an empty text.
 */
#include "host/text/state_fips.h"

#include <algorithm>
#include <array>

#include "common/ascii.h"

namespace qvxhost {
namespace {

struct StateFips {
  std::string_view code;
  std::string_view fips;
};

// Sorted by code, for a binary search.
constexpr std::array<StateFips, 57> kStateFips = {{
    {"AK", "02"}, {"AL", "01"}, {"AR", "05"}, {"AS", "60"}, {"AZ", "04"}, {"CA", "06"},
    {"CO", "08"}, {"CT", "09"}, {"DC", "11"}, {"DE", "10"}, {"FL", "12"}, {"GA", "13"},
    {"GU", "66"}, {"HI", "15"}, {"IA", "19"}, {"ID", "16"}, {"IL", "17"}, {"IN", "18"},
    {"KS", "20"}, {"KY", "21"}, {"LA", "22"}, {"MA", "25"}, {"MD", "24"}, {"ME", "23"},
    {"MI", "26"}, {"MN", "27"}, {"MO", "29"}, {"MP", "69"}, {"MS", "28"}, {"MT", "30"},
    {"NC", "37"}, {"ND", "38"}, {"NE", "31"}, {"NH", "33"}, {"NJ", "34"}, {"NM", "35"},
    {"NV", "32"}, {"NY", "36"}, {"OH", "39"}, {"OK", "40"}, {"OR", "41"}, {"PA", "42"},
    {"PR", "72"}, {"RI", "44"}, {"SC", "45"}, {"SD", "46"}, {"TN", "47"}, {"TX", "48"},
    {"UM", "74"}, {"UT", "49"}, {"VA", "51"}, {"VI", "78"}, {"VT", "50"}, {"WA", "53"},
    {"WI", "55"}, {"WV", "54"}, {"WY", "56"},
}};

// lower_bound needs this order; an entry added out of place stops the compile instead of making
// lookups miss.
static_assert(std::is_sorted(kStateFips.begin(), kStateFips.end(),
                             [](const StateFips& a, const StateFips& b) {
                               return a.code < b.code;
                             }));

}  // namespace

std::string_view stateFipsOf(std::string_view stateCode) {
  const auto found = std::lower_bound(
      kStateFips.begin(), kStateFips.end(), stateCode,
      [](const StateFips& entry, std::string_view code) { return entry.code < code; });
  // lower_bound gives the first code not less than the one sought: "AB" lands on "AK", so equality
  // must be tested, while "ZZ" or lower-case "ca" reaches the end.
  if (found == kStateFips.end() || found->code != stateCode) return {};
  return found->fips;
}

std::string countyFipsOf(std::string_view stateCode, std::string_view countyCode) {
  const std::string_view state = stateFipsOf(stateCode);
  // all_of is true for an empty range, so the length test is what refuses an empty county code;
  // "37" is refused too, not padded.
  if (state.empty() || countyCode.size() != 3 ||
      !std::all_of(countyCode.begin(), countyCode.end(), qvx::internal::isDigit))
    return {};
  std::string fips(state);
  fips += countyCode;
  return fips;
}

}  // namespace qvxhost
