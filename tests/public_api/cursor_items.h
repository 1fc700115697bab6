// The items of a host's result cursor, as a host program reads them: walked
// forward from the first and sorted, so that a test can compare them with a
// list whatever order the index keeps.
#ifndef QVX_TESTS_HOST_CURSOR_ITEMS_H
#define QVX_TESTS_HOST_CURSOR_ITEMS_H

#include <algorithm>
#include <string>
#include <vector>

#include "qvxconv.h"

namespace qvx::host_testing {

inline std::vector<std::string> sortedItems(qvx::ResultCursor* cursor) {
  std::vector<std::string> out;
  cursor->MoveFirst();
  for (const char* text; cursor->Next(&text);) out.emplace_back(text);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace qvx::host_testing

#endif  // QVX_TESTS_HOST_CURSOR_ITEMS_H
