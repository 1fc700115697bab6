/*
 * Serves stream reads from bytes already in memory, either a vector the object holds or a caller's
 * block. Both constructors set data_ and size_, and reads work through these two, so they need not
 * know who owns the bytes. loadFile builds the owning kind from a regular file. Position and open
 * flag are the only state that changes later; once close or abort clears the flag, requireOpen
 * makes any further seek, read, write or tell throw.
 */
#include "storage/memory_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>

#include "common/failure.h"
#include "storage/file_stream.h"

namespace qvx::internal {

namespace {

constexpr std::uint64_t kLastPosition = std::numeric_limits<std::uint32_t>::max();

// Closes a descriptor on every path out of loadFile.
class DescriptorCloser {
 public:
  explicit DescriptorCloser(int fd) : fd_(fd) {}
  DescriptorCloser(const DescriptorCloser&) = delete;
  DescriptorCloser& operator=(const DescriptorCloser&) = delete;
  ~DescriptorCloser() { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

// The order of the members matters: bytes_ is declared first, so it already holds the moved vector
// when data_ and size_ are taken from it.
MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes)
    : bytes_(std::move(bytes)),
      data_(bytes_.data()),
      size_(static_cast<std::uint32_t>(bytes_.size())) {
  assert(bytes_.size() < kLastPosition);
}

MemoryStream::MemoryStream(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(static_cast<std::uint32_t>(size)) {
  assert(size < kLastPosition);
}

std::unique_ptr<MemoryStream> MemoryStream::loadFile(const char* path) {
  if (path == nullptr) throw FileError(FileCause::Generic);
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError(fileCauseOf(errno));
  DescriptorCloser closer(fd);

  struct stat status;
  if (::fstat(fd, &status) != 0) throw FileError(FileCause::Generic, errno);
  if (!S_ISREG(status.st_mode)) throw FileError(FileCause::Generic, EINVAL);
  // The constructors only assert the size, so the limit is enforced here, before the buffer is
  // allocated.
  if (static_cast<std::uint64_t>(status.st_size) >= kLastPosition) {
    throw FormatError("file too large for 32-bit positions");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileCause::Generic, errno);
    }
    if (n == 0) break;  // the file shrank since fstat
    done += static_cast<std::size_t>(n);
  }
  // Drops the zeroed tail left by a file that shrank, so that size_ counts only bytes really read.
  bytes.resize(done);
  return std::make_unique<MemoryStream>(std::move(bytes));
}

void MemoryStream::requireOpen() const {
  if (!open_) throw FileError(FileCause::Generic, EBADF);
}

void MemoryStream::flush() {}

void MemoryStream::close() { open_ = false; }

void MemoryStream::abort() noexcept { open_ = false; }

std::uint32_t MemoryStream::seekRelative(std::int32_t distance) {
  requireOpen();
  const std::int64_t target = static_cast<std::int64_t>(position_) + distance;
  if (target < 0) throw FileError(FileCause::Generic, EINVAL);
  if (static_cast<std::uint64_t>(target) > kLastPosition) {
    throw FormatError("seek lands beyond the 32-bit position range");
  }
  position_ = static_cast<std::uint32_t>(target);
  return position_;
}

void MemoryStream::write(const void*, std::uint32_t) {
  requireOpen();
  throw FileError(FileCause::Generic, EBADF);  // read-only, like a read-mode file
}

std::uint32_t MemoryStream::read(void* buffer, std::uint32_t count) {
  requireOpen();
  // Must come before the subtraction, which would wrap for a position past the end. With 10 bytes
  // and position 7, a request for 8 copies 3; the next returns 0.
  if (position_ >= size_) return 0;
  const std::uint32_t available = size_ - position_;
  const std::uint32_t n = count < available ? count : available;
  if (n > 0) std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

std::uint32_t MemoryStream::seekAbsolute(std::uint32_t position) {
  requireOpen();
  position_ = position;
  return position_;
}

std::uint32_t MemoryStream::tell() {
  requireOpen();
  return position_;
}

}  // namespace qvx::internal
