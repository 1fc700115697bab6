// Where streams come from. The converter and the index creator reach files
// only through a StreamOpener, so that tests can hand them streams that fail
// on purpose; production code uses fileSystem().
#ifndef QVX_STORAGE_STREAM_OPENER_H
#define QVX_STORAGE_STREAM_OPENER_H

#include <memory>
#include <string>

#include "storage/stream.h"

namespace qvx::internal {

// The new file of an index build, written beside its target and moved onto
// it when complete (output_target.h).
struct TemporaryFile {
  std::string target;  // the output path with symbolic links followed
  // A path that opens the file for reading while its writer is open; once
  // named is set, also its name in the target's directory.
  std::string path;
  bool named = false;  // it has a name that must be removed if it is not moved
};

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

  // An open write-mode stream on a new, empty file in the directory of
  // file.target; fills file.path and file.named. By default the file is
  // named (temporaryNameFor) and opened with openForWriting. Raises
  // FileError; file.named may then be set all the same (a failed open may
  // have created the file).
  virtual std::unique_ptr<Stream> openTemporary(TemporaryFile& file);
  // Gives a file without a name a name beside its target (file.named set
  // after); does nothing to a named one. REQUIRES: its writer is still
  // open. Raises FileError.
  virtual void nameTemporary(TemporaryFile& file);
};

// The opener of the real file system (FileStream). Stateless; lives for the
// life of the library.
StreamOpener& fileSystem();

}  // namespace qvx::internal

#endif  // QVX_STORAGE_STREAM_OPENER_H
