// FileStream: a Stream over a file of the file system, on a POSIX file
// descriptor. It keeps no buffer: every read and write goes straight to the
// operating system (buffering lives one layer up, in RecordWindow and
// WordBuffer).
//
// Sharing rules of open:
// - Read mode opens an existing regular file read-only and takes no lock, so
//   it works while a writer holds the file and sees the bytes already
//   written. The open never waits: anything but a regular file (a FIFO, a
//   device, a directory) is refused with a FileError.
// - Write mode creates the file or empties it, and holds an exclusive advisory
//   lock (flock) on it while open: a second write-mode open of the same file,
//   from this process or another, fails with FileError. The file is emptied
//   only once the lock is held, so a refused writer never truncates the file
//   of the writer that holds it.
//
// Positions are unsigned 32-bit. Of a larger file only the bytes before
// position 0xFFFFFFFF are reachable: a read stops there as at the end of the
// file, a write that would pass it is a FileError, and a seek that would land
// beyond it is a FormatError.
//
// One caller at a time; two FileStream objects may share a file as above.
#ifndef QVX_STORAGE_FILE_STREAM_H
#define QVX_STORAGE_FILE_STREAM_H

#include <cstdint>

#include "common/failure.h"
#include "storage/stream.h"

namespace qvx::internal {

inline constexpr std::int32_t kWriteMode = 0;
inline constexpr std::int32_t kReadMode = 1;

// The cause of a FileError for an errno value of a failed open.
FileCause fileCauseOf(int osError);

class FileStream : public Stream {
 public:
  // Nonzero readMode selects read mode, zero write mode. Starts closed.
  explicit FileStream(std::int32_t readMode);
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  // Closes the file if open, ignoring errors.
  ~FileStream() override;

  // Opens path under the sharing rules above; the position becomes 0.
  // REQUIRES: the stream is closed (an open stream is aborted first).
  // Raises FileError (cause from the failed open, osError -1, no path) and
  // leaves the stream closed.
  void open(const char* path);
  // Write mode: opens a new file without a name in directory (O_TMPFILE),
  // which disappears when it is closed unless it was linked to a name first.
  // Takes no lock: nothing else can reach the file. Raises FileError (cause
  // and osError of the failed open; EISDIR or EOPNOTSUPP where the kernel or
  // the file system cannot make such files) and leaves the stream closed.
  void openUnnamed(const char* directory);
  // The descriptor of the open file, or -1.
  int descriptor() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  bool readMode() const { return readMode_ != 0; }

  // Commits written data to storage (fdatasync). Does nothing while closed or
  // in read mode. Raises FileError.
  void flush() override;
  // Closing a closed stream does nothing. Raises FileError; the stream is
  // closed all the same.
  void close() override;
  void abort() noexcept override;

  // Operations below raise FileError while the stream is closed.
  std::uint32_t seekRelative(std::int32_t distance) override;
  void write(const void* data, std::uint32_t count) override;
  std::uint32_t read(void* buffer, std::uint32_t count) override;
  std::uint32_t seekAbsolute(std::uint32_t position) override;
  std::uint32_t tell() override;

 private:
  void requireOpen() const;

  std::int32_t readMode_;
  int fd_ = -1;  // -1 while closed
  // The position of the next read or write. The stream reads and writes at
  // explicit offsets (pread/pwrite), so the descriptor's own offset is unused.
  std::uint32_t position_ = 0;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_FILE_STREAM_H
