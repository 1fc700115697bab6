// file_kind.h: says what a path is when it is not a regular file, for the
// messages of the tool.
#ifndef QVX_HOST_INPUT_FILE_KIND_H
#define QVX_HOST_INPUT_FILE_KIND_H

#include <string>

namespace qvxhost {

// "is a FIFO, not a regular file" and the like for an existing path that is
// not a regular file (symbolic links are followed); empty for a regular file
// and for a path that cannot be examined.
std::string describeIrregularFile(const std::string& path);

}  // namespace qvxhost

#endif  // QVX_HOST_INPUT_FILE_KIND_H
