#include "common/state_table.h"

#include <cassert>

#include "common/ascii.h"

namespace qvx::internal {
namespace {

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

bool indexIn(const char* const (&entries)[kStateCount], const char* text, std::uint32_t& index) {
  assert(text != nullptr);
  for (std::uint32_t i = 0; i < kStateCount; ++i) {
    if (equalIgnoringCase(text, entries[i])) {
      index = i;
      return true;
    }
  }
  return false;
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

bool IndexOfName(const char* text, std::uint32_t& index) {
  return indexIn(kStateNames, text, index);
}

bool IndexOfCode(const char* text, std::uint32_t& index) {
  return indexIn(kStateCodes, text, index);
}

bool CodeOfName(const char* text, const char*& code) {
  std::uint32_t index = 0;
  if (!IndexOfName(text, index)) return false;
  code = kStateCodes[index];
  return true;
}

bool NameOfCode(const char* text, const char*& name) {
  std::uint32_t index = 0;
  if (!IndexOfCode(text, index)) return false;
  name = kStateNames[index];
  return true;
}

}  // namespace qvx::internal
