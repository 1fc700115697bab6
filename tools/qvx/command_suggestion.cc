/*
 * Scans the names for the fewest edits, starting one above the limit so that only a distance
 * within it can win.
 */
#include "command_suggestion.h"

#include "host/text/edit_distance.h"

namespace qvxtool {

std::string nearestName(const std::string& typed, const std::vector<std::string>& names) {
  constexpr int kMostEdits = 2;
  std::string best;
  int bestDistance = kMostEdits + 1;
  for (const std::string& name : names) {
    const int distance = qvxhost::boundedDistance(typed, name, kMostEdits);
    // A one-letter word needs distance 0 here, since one substitution would turn it into any other
    // letter.
    if (distance < bestDistance && static_cast<std::size_t>(distance) < typed.size()) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace qvxtool
