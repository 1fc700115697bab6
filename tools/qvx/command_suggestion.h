// command_suggestion.h: the real command nearest to a mistyped one.
#ifndef QVX_TOOL_COMMAND_SUGGESTION_H
#define QVX_TOOL_COMMAND_SUGGESTION_H

#include <string>
#include <vector>

namespace qvxtool {

// The name closest to typed by edit distance (insertions, deletions and
// substitutions of one byte, swaps of two neighbouring bytes), when it is within two edits and
// closer than typed is long; "" when none is. The first of equally close names wins.
std::string nearestName(const std::string& typed, const std::vector<std::string>& names);

}  // namespace qvxtool

#endif  // QVX_TOOL_COMMAND_SUGGESTION_H
