#include "storage/stream_opener.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/failure.h"
#include "storage/file_stream.h"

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
      const int error = errno;
      throw FileError(fileCauseOf(error), error, to);
    }
  }

  void remove(const char* path) noexcept override {
    if (path != nullptr) ::unlink(path);
  }
};

}  // namespace

StreamOpener& fileSystem() {
  static FileSystemOpener opener;
  return opener;
}

}  // namespace qvx::internal
