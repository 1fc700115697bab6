#include "host/text/edit_distance.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qvxhost {

int boundedDistance(std::string_view a, std::string_view b, int limit) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int beyond = limit + 1;
  if (limit < 0) return beyond;
  if (std::abs(n - m) > limit) return beyond;
  // Three rows of the table over b: two back (for swaps), the last, this one.
  // Only the band |i - j| <= limit counts; the cell just outside each end of
  // the band is set to `beyond`, so that reading it never lowers a minimum.
  constexpr int kShortKey = 64;
  int fixed[3][kShortKey + 2];
  std::vector<int> grown;
  int* rows[3] = {fixed[0], fixed[1], fixed[2]};
  if (m > kShortKey) {
    grown.resize(3 * static_cast<std::size_t>(m + 2));
    for (int r = 0; r < 3; ++r) rows[r] = grown.data() + r * (m + 2);
  }
  int* older = rows[0];
  int* previous = rows[1];
  int* current = rows[2];
  for (int j = 0; j <= std::min(m, limit); ++j) previous[j] = j;
  if (limit + 1 <= m) previous[limit + 1] = beyond;
  for (int i = 1; i <= n; ++i) {
    const int from = std::max(1, i - limit);
    const int to = std::min(m, i + limit);
    current[from - 1] = i <= limit ? i : beyond;
    if (to + 1 <= m) current[to + 1] = beyond;
    int rowMinimum = current[from - 1];
    const char ai = a[i - 1];
    for (int j = from; j <= to; ++j) {
      const char bj = b[j - 1];
      int best =
          std::min({previous[j - 1] + (ai == bj ? 0 : 1), previous[j] + 1, current[j - 1] + 1});
      if (i > 1 && j > 1 && ai == b[j - 2] && a[i - 2] == bj)
        best = std::min(best, older[j - 2] + 1);
      current[j] = std::min(best, beyond);
      rowMinimum = std::min(rowMinimum, current[j]);
    }
    if (rowMinimum > limit) return beyond;
    int* spare = older;
    older = previous;
    previous = current;
    current = spare;
  }
  return std::min(previous[m], beyond);
}

}  // namespace qvxhost
