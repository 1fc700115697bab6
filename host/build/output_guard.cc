/*
 * Checks an output path before anything is written to it. Each public function returns a reason
 * worded for a message, or nullopt when it has no objection. They look at the path's folder, its
 * file type, whether it is one of the inputs, and whether an existing file starts like an index.
 */
#include "host/build/output_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/input/file_kind.h"

namespace qvxhost {
namespace {

// "out/a" gives "out" and "a" gives "."; "/a" needs its own case, as cutting at the slash would
// leave an empty path.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Device and inode together identify a file, so an input reached by another spelling, a hard link
// or a symbolic link still matches.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::optional<std::string> cannotCreate(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  const std::string folder = folderOf(path);
  if (::stat(folder.c_str(), &info) != 0)
    return "the folder " + folder + " cannot be used: " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  // Creating an entry in a folder takes both write and search permission on it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + folder + " is not writable: " + std::strerror(errno);
  return std::nullopt;
}

std::optional<std::string> cannotReplace(const std::string& path) {
  struct stat target {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode)) return std::nullopt;
  return std::string("it is ") + kindOf(target.st_mode) +
         ", and an index file can only take the place of a regular file";
}

std::optional<std::string> isAnInput(const std::string& path,
                                     const std::vector<std::string>& inputs) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return std::nullopt;  // nothing there yet
  for (const std::string& input : inputs) {
    struct stat source {};
    // fstat on standard input finds the file behind a shell redirection, where no name is known.
    const int got = input == "-" ? ::fstat(STDIN_FILENO, &source) : ::stat(input.c_str(), &source);
    if (got == 0 && sameFile(source, target)) return "it is the input " + input;
  }
  return std::nullopt;
}

std::optional<std::string> notToReplace(const std::string& path,
                                        const std::vector<std::string>& inputs) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return std::nullopt;  // nothing there yet
  if (auto input = isAnInput(path, inputs)) return *input + ", and writing would destroy its data";
  if (!S_ISREG(target.st_mode)) return std::nullopt;  // cannotReplace says why
  // An empty file holds no data to lose, so it passes without the index check.
  if (target.st_size > 0 && !startsLikeAnIndex(path)) return "it exists and is not an index file";
  return std::nullopt;
}

}  // namespace qvxhost
