// Whole-file replacement: the bytes go to a temporary file in the target's
// folder, flushed, then renamed over the target, so that readers see the old
// file or the complete new one.
#ifndef QVX_HOST_GEO_ATOMIC_FILE_H
#define QVX_HOST_GEO_ATOMIC_FILE_H

#include <string>
#include <string_view>

namespace qvxhost::geo {

// Empty on success, else the failure naming path. The temporary file is
// removed when anything fails.
std::string replaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_ATOMIC_FILE_H
