/*
 * Examines a path by its file type and first bytes, so that a caller can tell a regular table file
 * from a directory, a device or an index file.
 */
#include "host/input/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace qvxhost {
namespace {

// The first bytes of every index file.
constexpr char kIndexMagic[4] = {'Q', 'V', 'M', '\0'};

}  // namespace

std::string describeIrregularFile(const std::string& path) {
  struct stat status {};
  // A failed stat and a regular file both give the empty text, so empty does not prove that the
  // file exists.
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {};
  const char* kind = "a special file";
  if (S_ISFIFO(status.st_mode)) kind = "a FIFO";
  if (S_ISDIR(status.st_mode)) kind = "a directory";
  if (S_ISCHR(status.st_mode)) kind = "a character device";
  if (S_ISBLK(status.st_mode)) kind = "a block device";
  if (S_ISSOCK(status.st_mode)) kind = "a socket";
  return std::string("is ") + kind + ", not a regular file";
}

bool startsLikeAnIndex(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer should the path be a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[sizeof kIndexMagic] = {};
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  // A file shorter than the magic, or a failed read (-1), is no index.
  return got == static_cast<ssize_t>(sizeof head) &&
         std::memcmp(head, kIndexMagic, sizeof head) == 0;
}

bool isIndexFile(const std::string& path) {
  struct stat status {};
  // The type is tested first, so that no bytes are taken from a FIFO.
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && startsLikeAnIndex(path);
}

}  // namespace qvxhost
