// state_fips.h: the two-digit FIPS code of each state and of each area the
// Census divides into counties, which makes a county's three-digit code
// within its state (as a GeoNames file gives it) a five-digit county FIPS
// code. The freely associated states (FM, MH, PW) and the armed-forces codes
// have no counties there, so they have no code here.
#ifndef QVX_HOST_TEXT_STATE_FIPS_H
#define QVX_HOST_TEXT_STATE_FIPS_H

#include <string>
#include <string_view>

namespace qvxhost {

// The two digits of a two-letter state code (upper case), or empty.
std::string_view stateFipsOf(std::string_view stateCode);

// "06" + "037" = "06037": the county FIPS code of a county's three digits
// within its state; empty when the state has no code or countyCode is not
// three digits.
std::string countyFipsOf(std::string_view stateCode, std::string_view countyCode);

}  // namespace qvxhost

#endif  // QVX_HOST_TEXT_STATE_FIPS_H
