// Where an index build puts its file, and the named temporary files that a
// killed build can leave behind.
//
// A build writes a new file beside its target and moves it onto the target
// only when complete. The target is the output path with symbolic links
// followed (the link stays, its target is replaced, as cp and editors do).
// Where the file system cannot make a file without a name, the new file is
// named TARGET.tmp-PID-N; a build that is killed leaves it, and the next
// build on the same target removes those of processes that no longer run.
#ifndef QVX_STORAGE_OUTPUT_TARGET_H
#define QVX_STORAGE_OUTPUT_TARGET_H

#include <string>

namespace qvx::internal {

// The directory part of path ("." when it has none).
std::string directoryOf(const std::string& path);

// path with its symbolic links followed (a dangling link gives the path it
// points to, where the file will be made). Raises FileError (osError set)
// when path or what it points to exists and is not a regular file, or the
// links cannot be followed.
std::string resolveOutputTarget(const char* path);

// A name beside target that no other build of this process or of another
// running process uses: TARGET.tmp-PID-N.
std::string temporaryNameFor(const std::string& target);

// Removes the files TARGET.tmp-PID-N whose process PID no longer runs.
// Never fails: what cannot be examined or removed stays.
void removeStaleTemporaries(const std::string& target) noexcept;

}  // namespace qvx::internal

#endif  // QVX_STORAGE_OUTPUT_TARGET_H
