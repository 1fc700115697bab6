// normalizeName: the cleaning a city name gets before it is coded.
#ifndef QVX_COMMON_NORMALIZE_NAME_H
#define QVX_COMMON_NORMALIZE_NAME_H

#include <string>

namespace qvx::internal {

// text without leading or trailing white space (space, \t \n \v \f \r) and
// with every inner run of spaces reduced to one space. Other white space
// inside the text (a tab, say) is kept; letter case is kept. Raises
// std::bad_alloc when memory runs out. REQUIRES: text is zero-terminated.
std::string normalizeName(const char* text);

// The same, appended to out (which keeps its capacity from call to call).
void appendNormalizedName(const char* text, std::string& out);

}  // namespace qvx::internal

#endif  // QVX_COMMON_NORMALIZE_NAME_H
