/*
 * Runs the replacement as one chain: the first step that fails sets what, and a set what skips the
 * rename, removes the temporary file and becomes the returned text.
 */
#include "host/geo/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qvxhost::geo {
namespace {

std::string failure(const std::string& path, const char* what, int error) {
  return path + ": " + what + ": " + std::strerror(error);
}

// One write may take just part of the bytes, so the view shrinks by what was taken; a call
// interrupted by a signal is repeated.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

std::string replaceFileAtomically(const std::string& path, std::string_view bytes) {
  struct stat target;
  if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    return path + ": not a regular file; refused";
  }
  // mkstemp replaces the XXXXXX in place, so temp then holds the real name for rename and unlink.
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failure(path, "cannot create a temporary file beside it", errno);
  int error = 0;
  const char* what = nullptr;
  if (!writeAll(fd, bytes)) {
    error = errno, what = "cannot write";
  } else if (::fchmod(fd, 0644) != 0) {
    // mkstemp creates the file readable by its owner alone.
    error = errno, what = "cannot set the permissions";
  } else if (::fsync(fd) != 0) {
    error = errno, what = "cannot flush";
  }
  // Closes after a failure too, but keeps the earlier message.
  if (::close(fd) != 0 && what == nullptr) error = errno, what = "cannot close";
  if (what == nullptr && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno, what = "cannot rename the temporary file to it";
  }
  if (what != nullptr) {
    ::unlink(temp.c_str());
    return failure(path, what, error);
  }
  return {};
}

}  // namespace qvxhost::geo
