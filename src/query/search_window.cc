/*
 * Halves the resident records between lo and hi until at most two remain, then compares both,
 * because the loop tests only midpoints and can stop beside a record it has not compared.
 */
#include "query/search_window.h"

namespace qvx::internal {

bool SearchWindow::BinarySearch(std::uint32_t& found) const {
  if (residentCount() == 0) return false;
  std::uint32_t lo = residentFirst();
  std::uint32_t hi = lo + residentCount() - 1;
  while (hi - lo > 1) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const int cmp = Compare(mid);
    if (cmp == 0) {
      found = mid;
      return true;
    }
    if (cmp > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (Compare(lo) == 0) {
    found = lo;
    return true;
  }
  if (Compare(hi) == 0) {
    found = hi;
    return true;
  }
  return false;
}

}  // namespace qvx::internal
