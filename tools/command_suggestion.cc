/*
 * Picks the known name closest to a typed one by counting single-character edits, and gives an
 * empty string when none is near enough.
 */
#include "command_suggestion.h"

#include <algorithm>

namespace qvxtool {
namespace {

std::size_t editDistance(const std::string& a, const std::string& b) {
  // One row of the classic table at a time.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs it as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string nearestName(const std::string& typed, const std::vector<std::string>& names) {
  constexpr std::size_t kMostEdits = 2;
  std::string best;
  std::size_t bestDistance = kMostEdits + 1;
  for (const std::string& name : names) {
    const std::size_t distance = editDistance(typed, name);
    // The second test rejects a two-letter word against a wholly different one, at distance 2.
    // Ties keep the earlier name.
    if (distance < bestDistance && distance < typed.size()) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace qvxtool
