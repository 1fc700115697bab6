#include "host/input/file_kind.h"

#include <sys/stat.h>

namespace qvxhost {

std::string describeIrregularFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {};
  const char* kind = "a special file";
  if (S_ISFIFO(status.st_mode)) kind = "a FIFO";
  if (S_ISDIR(status.st_mode)) kind = "a directory";
  if (S_ISCHR(status.st_mode)) kind = "a character device";
  if (S_ISBLK(status.st_mode)) kind = "a block device";
  if (S_ISSOCK(status.st_mode)) kind = "a socket";
  return std::string("is ") + kind + ", not a regular file";
}

}  // namespace qvxhost
