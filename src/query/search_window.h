// SearchWindow: a record window over a sorted stored table that finds a
// record by binary search among the records it holds resident.
//
// Every stored table is ascending: the lower bound moves up when the key is
// greater. Order of calls: make the run to search resident (ensure), set the key in
// the derived reader, then BinarySearch. The search covers every resident
// record (in_place_window.h), which includes the run made resident, and
// touches nothing else; on a table that is not sorted
// (a damaged file) it still ends and still stays inside the window.
#ifndef QVX_QUERY_SEARCH_WINDOW_H
#define QVX_QUERY_SEARCH_WINDOW_H

#include <cstdint>

#include "query/in_place_window.h"

namespace qvx::internal {

class SearchWindow : public InPlaceWindow {
 public:
  // The sign of (search key - record) by the table's rule: -1, 0 or +1.
  // REQUIRES: record is resident.
  virtual int Compare(std::uint32_t record) const = 0;

  // Sets found to the number of a resident record that compares equal and
  // returns true, or returns false (found untouched). Never raises.
  bool BinarySearch(std::uint32_t& found) const;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_SEARCH_WINDOW_H
