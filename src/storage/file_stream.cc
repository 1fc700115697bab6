#include "storage/file_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace qvx::internal {

namespace {

static_assert(sizeof(off_t) >= 8, "positions up to 2^32 - 1 need a 64-bit off_t");

constexpr std::uint64_t kLastPosition = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void raiseFileError(int osError) { throw FileError(FileCause::Generic, osError); }

// Opens with retries over EINTR; returns the descriptor or -1 with errno set.
int openRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

FileCause fileCauseOf(int osError) {
  switch (osError) {
    case ENOENT:
      return FileCause::FileNotFound;
    case EACCES:
      return FileCause::AccessDenied;
    default:
      return FileCause::Generic;
  }
}

FileStream::FileStream(std::int32_t readMode) : readMode_(readMode) {}

FileStream::~FileStream() { abort(); }

void FileStream::open(const char* path) {
  abort();
  if (path == nullptr) throw FileError(FileCause::Generic);
  // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
  const int flags =
      readMode() ? (O_RDONLY | O_NONBLOCK | O_CLOEXEC) : (O_RDWR | O_CREAT | O_CLOEXEC);
  const int fd = openRetrying(path, flags);
  if (fd < 0) throw FileError(fileCauseOf(errno));
  if (readMode()) {
    // On a regular file O_NONBLOCK changes nothing, so it stays set.
    struct stat status {};
    const int statResult = ::fstat(fd, &status);
    if (statResult != 0 || !S_ISREG(status.st_mode)) {
      const int error = statResult != 0 ? errno : EINVAL;
      ::close(fd);
      throw FileError(FileCause::Generic, error);
    }
  }
  if (!readMode()) {
    // The lock belongs to this open file description, so it also refuses a
    // second writer inside this process. Only its holder may empty the file.
    int status;
    do {
      status = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    if (status != 0 || ::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      throw FileError(fileCauseOf(error));
    }
  }
  fd_ = fd;
  position_ = 0;
}

void FileStream::openUnnamed(const char* directory) {
  abort();
  if (directory == nullptr || readMode()) throw FileError(FileCause::Generic, EINVAL);
  const int fd = openRetrying(directory, O_TMPFILE | O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw FileError(fileCauseOf(error), error);
  }
  fd_ = fd;
  position_ = 0;
}

void FileStream::flush() {
  if (fd_ < 0 || readMode()) return;
  if (::fdatasync(fd_) != 0) raiseFileError(errno);
}

void FileStream::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // On Linux the descriptor is released even when close reports EINTR.
  if (::close(fd) != 0 && errno != EINTR) raiseFileError(errno);
}

void FileStream::abort() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void FileStream::requireOpen() const {
  if (fd_ < 0) raiseFileError(EBADF);
}

std::uint32_t FileStream::seekRelative(std::int32_t distance) {
  requireOpen();
  const std::int64_t target = static_cast<std::int64_t>(position_) + distance;
  if (target < 0) raiseFileError(EINVAL);
  if (static_cast<std::uint64_t>(target) > kLastPosition) {
    throw FormatError("seek lands beyond the 32-bit position range");
  }
  position_ = static_cast<std::uint32_t>(target);
  return position_;
}

std::uint32_t FileStream::seekAbsolute(std::uint32_t position) {
  requireOpen();
  position_ = position;
  return position_;
}

std::uint32_t FileStream::tell() {
  requireOpen();
  return position_;
}

void FileStream::write(const void* data, std::uint32_t count) {
  requireOpen();
  if (static_cast<std::uint64_t>(position_) + count > kLastPosition) raiseFileError(EFBIG);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(position_) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      position_ += done;
      raiseFileError(errno);
    }
    if (n == 0) {
      position_ += done;
      raiseFileError(EIO);
    }
    done += static_cast<std::uint32_t>(n);
  }
  position_ += done;
}

std::uint32_t FileStream::read(void* buffer, std::uint32_t count) {
  requireOpen();
  // Bytes from the last position on cannot be addressed; read as if the file
  // ended there.
  const std::uint64_t reachable = kLastPosition - position_;
  if (count > reachable) count = static_cast<std::uint32_t>(reachable);
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pread(fd_, bytes + done, count - done, static_cast<off_t>(position_) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      position_ += done;
      raiseFileError(errno);
    }
    if (n == 0) break;  // end of file
    done += static_cast<std::uint32_t>(n);
  }
  position_ += done;
  return done;
}

}  // namespace qvx::internal
