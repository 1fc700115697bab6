/*
 * Decides which path a build really writes to, names its temporary file and clears away leftovers.
 * resolveOutputTarget walks symbolic links one at a time until it meets a regular file or a
 * missing name. temporaryNameFor and removeStaleTemporaries share the mark and the PID-N suffix,
 * so a change to the form of the name has to be made in both and in processOf.
 */
#include "storage/output_target.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/failure.h"
#include "storage/file_stream.h"

namespace qvx::internal {
namespace {

// Links followed before a path counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;
constexpr const char* kTemporaryMark = ".tmp-";

std::string baseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The PID of a name "PID-N" (digits only on both sides), or 0.
pid_t processOf(const char* suffix) {
  // strtol stops at the first character that is no digit, so 812-0 gives 812 with end on the dash.
  char* end = nullptr;
  errno = 0;
  const long pid = std::strtol(suffix, &end, 10);
  if (errno != 0 || end == suffix || *end != '-' || pid <= 0) return 0;
  const char* counter = end + 1;
  if (*counter == '\0') return 0;
  for (const char* c = counter; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
  }
  return static_cast<pid_t>(pid);
}

}  // namespace

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolveOutputTarget(const char* path) {
  if (path == nullptr || *path == '\0') throw FileError(FileCause::FileNotFound, ENOENT);
  std::string target = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
      if (errno == ENOENT) return target;  // a new file
      const int error = errno;
      throw FileError(fileCauseOf(error), error, target);
    }
    if (S_ISREG(status.st_mode)) return target;
    if (!S_ISLNK(status.st_mode)) {
      const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
      throw FileError(FileCause::Generic, error, target);
    }
    // One byte more than the link needs, because readlink cuts silently: a completely filled
    // buffer means the link may be longer, and it is refused. A reported size of 0 gives 256
    // bytes.
    std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
      const int error = length < 0 ? errno : ENAMETOOLONG;
      throw FileError(FileCause::Generic, error, target);
    }
    link.resize(static_cast<std::size_t>(length));
    // A relative link counts from the directory holding it: /a/b/c pointing to ../d becomes
    // /a/b/../d.
    target = link.front() == '/' ? link : directoryOf(target) + "/" + link;
  }
  throw FileError(FileCause::Generic, ELOOP, path);
}

std::string temporaryNameFor(const std::string& target) {
  // Atomic and shared by the whole process, so concurrent builds get different numbers; the PID
  // separates processes.
  static std::atomic<std::uint32_t> counter{0};
  return target + kTemporaryMark + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

void removeStaleTemporaries(const std::string& target) noexcept {
  try {
    const std::string directory = directoryOf(target);
    const std::string prefix = baseNameOf(target) + kTemporaryMark;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(directory.c_str()), ::closedir);
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries.get())) {
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
      const pid_t pid = processOf(entry->d_name + prefix.size());
      if (pid == 0 || pid == ::getpid()) continue;
      // Signal 0 delivers nothing and only tests for the process. ESRCH alone proves it gone;
      // EPERM, for one, means it exists but may not be signalled.
      if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // runs, or cannot tell
      ::unlink((directory + "/" + entry->d_name).c_str());
    }
  } catch (...) {
    // Memory ran out: the stale files stay for a later build.
  }
}

}  // namespace qvx::internal
