/*
 * Gives each outcome a fixed English text for display; a value outside the enumeration falls past
 * the switch and yields "unknown outcome".
 */
#include "host/geo/geo_types.h"

namespace qvxhost::geo {

const char* describeOutcome(GeoOutcome outcome) noexcept {
  switch (outcome) {
    case GeoOutcome::ok:
      return "ok";
    case GeoOutcome::notFound:
      return "not found";
    case GeoOutcome::noKnownPosition:
      return "no known position";
    case GeoOutcome::invalidArgument:
      return "invalid argument";
    case GeoOutcome::outOfMemory:
      return "out of memory";
  }
  return "unknown outcome";
}

}  // namespace qvxhost::geo
