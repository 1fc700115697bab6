/*
 * Answers lookups by name or by code with a binary search that leaves the tables themselves in
 * their fixed order. For each table the compiler sorts an array of entry indexes, and a
 * static_assert proves the entries distinct. A lookup searches that array with the same comparison
 * that sorted it, then uses the index it finds to read the parallel table. Nothing is built or
 * changed at run time, so the lookups share only constants.
 */
#include "common/state_table.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "common/ascii.h"

namespace qvx::internal {
namespace {

// Entry i belongs to kStateCodes[i]: index 3 is ARIZONA here and AZ there. Reordering one array
// without the other would pair names with wrong codes. The list is not fully sorted, as index 5
// (ARMED FORCES AMERICAS) sorts after index 6 (ARMED FORCES AFRICA and so on).
constexpr const char* kStateNames[kStateCount] = {
    "ALABAMA",
    "ALASKA",
    "AMERICAN SAMOA",
    "ARIZONA",
    "ARKANSAS",
    "ARMED FORCES AMERICAS",
    "ARMED FORCES AFRICA,CANADA,EUROPE,MIDDLE EAST",
    "ARMED FORCES PACIFIC",
    "CALIFORNIA",
    "COLORADO",
    "CONNECTICUT",
    "DELAWARE",
    "DISTRICT OF COLUMBIA",
    "FEDERATED STATES OF MICRONESIA",
    "FLORIDA",
    "GEORGIA",
    "GUAM",
    "HAWAII",
    "IDAHO",
    "ILLINOIS",
    "INDIANA",
    "IOWA",
    "KANSAS",
    "KENTUCKY",
    "LOUISIANA",
    "MAINE",
    "MARSHALL ISLANDS",
    "MARYLAND",
    "MASSACHUSETTS",
    "MICHIGAN",
    "MINNESOTA",
    "MISSISSIPPI",
    "MISSOURI",
    "MONTANA",
    "NEBRASKA",
    "NEVADA",
    "NEW HAMPSHIRE",
    "NEW JERSEY",
    "NEW MEXICO",
    "NEW YORK",
    "NORTH CAROLINA",
    "NORTH DAKOTA",
    "NORTHERN MARIANA ISLANDS",
    "OHIO",
    "OKLAHOMA",
    "OREGON",
    "PALAU",
    "PENNSYLVANIA",
    "PUERTO RICO",
    "RHODE ISLAND",
    "SOUTH CAROLINA",
    "SOUTH DAKOTA",
    "TENNESSEE",
    "TEXAS",
    "UTAH",
    "VERMONT",
    "VIRGIN ISLANDS",
    "VIRGINIA",
    "WASHINGTON",
    "WEST VIRGINIA",
    "WISCONSIN",
    "WYOMING",
};

constexpr const char* kStateCodes[kStateCount] = {
    "AL", "AK", "AS", "AZ", "AR", "AA", "AE", "AP", "CA", "CO", "CT", "DE", "DC", "FM", "FL", "GA",
    "GU", "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MH", "MD", "MA", "MI", "MN", "MS",
    "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "MP", "OH", "OK", "OR", "PW", "PA",
    "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VI", "VA", "WA", "WV", "WI", "WY",
};

// Compares two zero-terminated texts as their upper-cased bytes, unsigned:
// negative, zero or positive as a sorts before, equal to or after b.
constexpr int compareIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const auto x = static_cast<unsigned char>(upperAscii(*a));
    const auto y = static_cast<unsigned char>(upperAscii(*b));
    if (x != y) return x < y ? -1 : 1;
    // Both bytes are equal here, so a zero ends both texts at once. A text that is a prefix of the
    // other has already returned as the smaller, its zero byte being below any other.
    if (x == 0) return 0;
  }
}

// The indexes of entries in the order of compareIgnoringCase, so that a
// lookup is a binary search rather than a scan of all 62 entries.
using EntryOrder = std::array<std::uint8_t, kStateCount>;

constexpr EntryOrder sortedOrder(const char* const (&entries)[kStateCount]) {
  EntryOrder order{};
  for (std::uint32_t i = 0; i < kStateCount; ++i) order[i] = static_cast<std::uint8_t>(i);
  // Sorts the indexes, not the texts. For the codes the result begins 5, 6, 1, 0, which stands for
  // AA, AE, AK, AL.
  std::sort(order.begin(), order.end(), [&entries](std::uint8_t a, std::uint8_t b) {
    return compareIgnoringCase(entries[a], entries[b]) < 0;
  });
  return order;
}

// No two entries are equal ignoring case, so a match is the only one.
constexpr bool allDistinct(const char* const (&entries)[kStateCount], const EntryOrder& order) {
  for (std::uint32_t i = 1; i < kStateCount; ++i) {
    // Equal entries would be neighbours once sorted, so comparing adjacent pairs is enough.
    if (compareIgnoringCase(entries[order[i - 1]], entries[order[i]]) == 0) return false;
  }
  return true;
}

constexpr EntryOrder kNameOrder = sortedOrder(kStateNames);
constexpr EntryOrder kCodeOrder = sortedOrder(kStateCodes);
// A duplicate added to either table stops the build here.
static_assert(allDistinct(kStateNames, kNameOrder) && allDistinct(kStateCodes, kCodeOrder));

bool indexIn(const char* const (&entries)[kStateCount], const EntryOrder& order, const char* text,
             std::uint32_t& index) {
  assert(text != nullptr);
  const auto found = std::lower_bound(order.begin(), order.end(), text,
                                      [&entries](std::uint8_t entry, const char* t) {
                                        return compareIgnoringCase(entries[entry], t) < 0;
                                      });
  // lower_bound gives the first entry not below text, which need not be equal to it: "AB" lands on
  // AE and is refused. A text above every entry gives end, which must be tested before it is
  // dereferenced.
  if (found == order.end() || compareIgnoringCase(entries[*found], text) != 0) return false;
  // The result is the stored table index, not the position in order: "AK" is found at position 2
  // and gives 1.
  index = *found;
  return true;
}

}  // namespace

const char* stateNameAt(std::uint32_t index) {
  assert(index < kStateCount);
  return kStateNames[index];
}

const char* stateCodeAt(std::uint32_t index) {
  assert(index < kStateCount);
  return kStateCodes[index];
}

bool stateIndexOfName(const char* text, std::uint32_t& index) {
  return indexIn(kStateNames, kNameOrder, text, index);
}

bool stateIndexOfCode(const char* text, std::uint32_t& index) {
  return indexIn(kStateCodes, kCodeOrder, text, index);
}

bool stateCodeOfName(const char* text, const char*& code) {
  std::uint32_t index = 0;
  if (!stateIndexOfName(text, index)) return false;
  code = kStateCodes[index];
  return true;
}

bool stateNameOfCode(const char* text, const char*& name) {
  std::uint32_t index = 0;
  if (!stateIndexOfCode(text, index)) return false;
  name = kStateNames[index];
  return true;
}

}  // namespace qvx::internal
