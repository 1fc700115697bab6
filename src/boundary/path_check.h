// The path check that runs before a converter is built: the file must exist
// and be readable by this process. Only the access test is made; the file is
// not opened.
#ifndef QVX_BOUNDARY_PATH_CHECK_H
#define QVX_BOUNDARY_PATH_CHECK_H

namespace qvx::internal {

// Raises FileError unless path names a file this process may read: a null
// path or a missing file give cause FileNotFound, a denied permission
// AccessDenied, any other refusal Generic. The failure carries osError -1 and
// the path (empty for a null path).
void checkReadablePath(const char* path);

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_PATH_CHECK_H
