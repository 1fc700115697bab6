// Where streams come from. The converter and the index creator reach files
// only through a StreamOpener, so that tests can hand them streams that fail
// on purpose; production code uses fileSystem().
#ifndef QVX_STORAGE_STREAM_OPENER_H
#define QVX_STORAGE_STREAM_OPENER_H

#include <memory>

#include "storage/stream.h"

namespace qvx::internal {

class StreamOpener {
 public:
  virtual ~StreamOpener() = default;
  // An open read-mode stream on an existing file. Raises FileError.
  virtual std::unique_ptr<Stream> openForReading(const char* path) = 0;
  // An open write-mode stream: creates or truncates the file and holds it
  // exclusively for writing while the stream is open. Raises FileError.
  virtual std::unique_ptr<Stream> openForWriting(const char* path) = 0;
  // Atomically replaces `to` by `from`. Raises FileError.
  virtual void replace(const char* from, const char* to) = 0;
  // Removes the file; never fails (a missing file is fine).
  virtual void remove(const char* path) noexcept = 0;
};

// The opener of the real file system (FileStream). Stateless; lives for the
// life of the library.
StreamOpener& fileSystem();

}  // namespace qvx::internal

#endif  // QVX_STORAGE_STREAM_OPENER_H
