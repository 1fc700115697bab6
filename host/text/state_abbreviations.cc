#include "host/text/state_abbreviations.h"

#include <array>
#include <string>

#include "common/ascii.h"

namespace qvxhost {
namespace {

struct StateAbbreviation {
  std::string_view letters;  // the abbreviation's letters, upper case
  std::string_view code;
};

// The abbreviations of the style books and of everyday use. A code written
// with periods ("N.Y.", "D.C.") needs no entry.
constexpr std::array<StateAbbreviation, 39> kStateAbbreviations = {{
    {"ALA", "AL"},  {"ALAS", "AK"},  {"ARIZ", "AZ"}, {"ARK", "AR"},  {"CALIF", "CA"},
    {"CAL", "CA"},  {"COLO", "CO"},  {"CONN", "CT"}, {"DEL", "DE"},  {"FLA", "FL"},
    {"FLOR", "FL"}, {"IDA", "ID"},   {"ILL", "IL"},  {"IND", "IN"},  {"KANS", "KS"},
    {"KAN", "KS"},  {"MASS", "MA"},  {"MICH", "MI"}, {"MINN", "MN"}, {"MISS", "MS"},
    {"MONT", "MT"}, {"NEBR", "NE"},  {"NEB", "NE"},  {"NEV", "NV"},  {"NMEX", "NM"},
    {"NDAK", "ND"}, {"SDAK", "SD"},  {"OKLA", "OK"}, {"ORE", "OR"},  {"OREG", "OR"},
    {"PENN", "PA"}, {"PENNA", "PA"}, {"TENN", "TN"}, {"TEX", "TX"},  {"WASH", "WA"},
    {"WVA", "WV"},  {"WIS", "WI"},   {"WISC", "WI"}, {"WYO", "WY"},
}};

}  // namespace

std::string stateOfAbbreviation(std::string_view text) {
  std::string letters;
  bool period = false;
  for (char c : text) {
    if (qvx::internal::isLetter(c)) {
      letters.push_back(qvx::internal::upperAscii(c));
    } else if (c == '.') {
      period = true;
    } else if (c != ' ') {
      return {};
    }
  }
  for (const StateAbbreviation& entry : kStateAbbreviations)
    if (entry.letters == letters) return std::string(entry.code);
  // "N.Y.", "D.C.": a code written with periods.
  if (period && letters.size() == 2) return letters;
  return {};
}

}  // namespace qvxhost
