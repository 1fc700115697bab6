// file_kind.h: says what a path is when it is not a table: not a regular
// file, or an index file, for the messages of the tool.
#ifndef QVX_HOST_INPUT_FILE_KIND_H
#define QVX_HOST_INPUT_FILE_KIND_H

#include <string>

namespace qvxhost {

// "is a FIFO, not a regular file" and the like for an existing path that is
// not a regular file (symbolic links are followed); empty for a regular file
// and for a path that cannot be examined.
std::string describeIrregularFile(const std::string& path);

// True when the file at path begins with the magic bytes of an index file.
// Opens path without blocking and reads its first four bytes.
// REQUIRES: path is a regular file (a FIFO's bytes would be taken from its
// writer).
bool startsLikeAnIndex(const std::string& path);

// True when path is a regular file that begins like an index file: given
// where a table is read, a slip of the arguments.
bool isIndexFile(const std::string& path);

}  // namespace qvxhost

#endif  // QVX_HOST_INPUT_FILE_KIND_H
