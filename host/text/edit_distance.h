// edit_distance.h: how far apart two texts are, for every "did you mean".
//
// One measure for every suggestion the host layer and the front ends make (a
// misspelt city, a misspelt command): the optimal-string-alignment distance,
// in which an insertion, a deletion, a substitution and a swap of two
// neighbouring bytes each cost 1 ("staets" is one edit from "states").
#ifndef QVX_HOST_TEXT_EDIT_DISTANCE_H
#define QVX_HOST_TEXT_EDIT_DISTANCE_H

#include <string_view>

namespace qvxhost {

// The distance between a and b when it is at most limit; otherwise limit + 1.
// The cost grows with the shorter length times (2 * limit + 1), and a pair
// that differs early stops early. Bytes are compared as they are (no case
// folding).
int boundedDistance(std::string_view a, std::string_view b, int limit);

}  // namespace qvxhost

#endif  // QVX_HOST_TEXT_EDIT_DISTANCE_H
