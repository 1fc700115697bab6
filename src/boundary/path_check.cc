/*
 * Asks the system for read access and turns a refusal into a FileError whose cause comes from
 * errno.
 */
#include "boundary/path_check.h"

#include <unistd.h>

#include <cerrno>

#include "common/failure.h"

namespace qvx::internal {

void checkReadablePath(const char* path) {
  if (path == nullptr) throw FileError(FileCause::FileNotFound, -1, {});
  if (::access(path, R_OK) == 0) return;
  FileCause cause = FileCause::Generic;
  // errno is read before another call can change it.
  if (errno == ENOENT) {
    cause = FileCause::FileNotFound;
  } else if (errno == EACCES) {
    cause = FileCause::AccessDenied;
  }
  throw FileError(cause, -1, path);
}

}  // namespace qvx::internal
