// Binary search among the records a window holds resident.
//
// Every stored table is ascending: the lower bound moves up when the key is
// greater. Order of calls: make the run to search resident (ensure), then
// search. The search covers every resident record (in_place_window.h), which
// includes the run made resident, and touches nothing else; on a table that
// is not sorted (a damaged file) it still ends and still stays inside the
// window.
#ifndef QVX_QUERY_SEARCH_WINDOW_H
#define QVX_QUERY_SEARCH_WINDOW_H

#include <cstdint>

#include "query/in_place_window.h"

namespace qvx::internal {

// compare(record) is the sign of (search key - record) by the table's rule:
// -1, 0 or +1; it is called for resident records only. Sets found to the
// number of a resident record that compares equal and returns true, or
// returns false (found untouched). Raises only what compare raises.
template <class Compare>
bool searchResident(const InPlaceWindow& window, const Compare& compare, std::uint32_t& found) {
  if (window.residentCount() == 0) return false;
  std::uint32_t lo = window.residentFirst();
  std::uint32_t hi = lo + window.residentCount() - 1;
  while (hi - lo > 1) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const int cmp = compare(mid);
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
  if (compare(lo) == 0) {
    found = lo;
    return true;
  }
  if (compare(hi) == 0) {
    found = hi;
    return true;
  }
  return false;
}

}  // namespace qvx::internal

#endif  // QVX_QUERY_SEARCH_WINDOW_H
