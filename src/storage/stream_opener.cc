/*
 * Gives the program its streams on real files and handles the life of a temporary output file. A
 * build asks for a stream with openTemporary, writes it, calls nameTemporary while the writer is
 * still open, then moves the file onto its target with replace. TemporaryFile carries the state
 * between these calls: path says how to reach the file, named says whether a directory entry
 * exists. The base class versions work with a named file throughout and serve as the fallback.
 */
#include "storage/stream_opener.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/failure.h"
#include "storage/file_stream.h"
#include "storage/output_target.h"

namespace qvx::internal {

namespace {

class FileSystemOpener : public StreamOpener {
 public:
  std::unique_ptr<Stream> openForReading(const char* path) override {
    auto stream = std::make_unique<FileStream>(kReadMode);
    stream->open(path);
    return stream;
  }

  std::unique_ptr<Stream> openForWriting(const char* path) override {
    auto stream = std::make_unique<FileStream>(kWriteMode);
    stream->open(path);
    return stream;
  }

  void replace(const char* from, const char* to) override {
    if (from == nullptr || to == nullptr) throw FileError(FileCause::Generic);
    if (std::rename(from, to) != 0) {
      // Copied at once, since a later library call may change errno.
      const int error = errno;
      throw FileError(fileCauseOf(error), error, to);
    }
  }

  void remove(const char* path) noexcept override {
    if (path != nullptr) ::unlink(path);
  }

  // A file without a name, reached through /proc while it is open; a named
  // one where the kernel, the file system or a missing /proc cannot do that.
  std::unique_ptr<Stream> openTemporary(TemporaryFile& file) override {
    auto stream = std::make_unique<FileStream>(kWriteMode);
    try {
      stream->openUnnamed(directoryOf(file.target).c_str());
    } catch (const FileError& failure) {
      const int error = failure.osError;
      // These errors mean that unnamed files are not available here, so a named file is tried;
      // others, such as a full disk, would hit that one too and go to the caller.
      if (error != EISDIR && error != EOPNOTSUPP && error != EINVAL) throw;
      return StreamOpener::openTemporary(file);
    }
    file.path = "/proc/self/fd/" + std::to_string(stream->descriptor());
    file.named = false;
    // Without a usable /proc the file could never be given a name, so it is dropped for a named
    // one.
    if (::access(file.path.c_str(), F_OK) != 0) {
      stream->abort();
      return StreamOpener::openTemporary(file);
    }
    return stream;
  }

  void nameTemporary(TemporaryFile& file) override {
    if (file.named) return;
    const std::string name = temporaryNameFor(file.target);
    // AT_SYMLINK_FOLLOW makes the link point to the open file; without it the /proc entry itself
    // would be linked.
    if (::linkat(AT_FDCWD, file.path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      const int error = errno;
      throw FileError(fileCauseOf(error), error, name);
    }
    file.path = name;
    file.named = true;
  }
};

}  // namespace

std::unique_ptr<Stream> StreamOpener::openTemporary(TemporaryFile& file) {
  file.path = temporaryNameFor(file.target);
  // Set before the open, because an open that throws may already have created the file.
  file.named = true;
  return openForWriting(file.path.c_str());
}

void StreamOpener::nameTemporary(TemporaryFile&) {}

StreamOpener& fileSystem() {
  static FileSystemOpener opener;
  return opener;
}

}  // namespace qvx::internal
