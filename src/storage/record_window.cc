#include "storage/record_window.h"

#include <cassert>
#include <limits>
#include <new>

#include "common/failure.h"

namespace qvx::internal {

namespace {

constexpr std::uint64_t kLastPosition = std::numeric_limits<std::uint32_t>::max();
// Buffers are sized in steps of this many bytes: fine enough that a window
// of a few short records takes little more than it needs (a converter opens
// eight windows), coarse enough that a window of the usual size keeps its
// buffer from one load to the next.
constexpr std::uint64_t kBufferGranule = 64;
// Loads larger than this first check that their last byte exists, so that a
// damaged count cannot make the window allocate far more than the file holds.
constexpr std::uint64_t kProbeAbove = 64 * 1024;

// Empties the window when a miss fails part-way, so that no half-read run
// counts as cached.
class EmptyOnFailure {
 public:
  explicit EmptyOnFailure(RecordWindow& window) : window_(&window) {}
  EmptyOnFailure(const EmptyOnFailure&) = delete;
  EmptyOnFailure& operator=(const EmptyOnFailure&) = delete;
  ~EmptyOnFailure() {
    if (window_ != nullptr) window_->release();
  }
  void dismiss() { window_ = nullptr; }

 private:
  RecordWindow* window_;
};

}  // namespace

RecordWindow::~RecordWindow() = default;

void RecordWindow::attach(Stream* stream, std::uint32_t baseOffset, std::uint32_t recordCount,
                          std::uint32_t recordSize, std::uint32_t windowSize) {
  release();
  stream_ = stream;
  baseOffset_ = baseOffset;
  recordCount_ = recordCount;
  recordSize_ = recordSize;
  windowRecords_ = recordCount < windowSize ? recordCount : windowSize;
}

void RecordWindow::release() noexcept {
  buffer_.reset();
  bufferCapacity_ = 0;
  firstCached_ = 0;
  cachedCount_ = 0;
}

const std::uint8_t* RecordWindow::recordAt(std::uint32_t i) const {
  assert(i >= firstCached_ && i - firstCached_ < cachedCount_);
  return buffer_.get() + static_cast<std::size_t>(i - firstCached_) * recordSize_;
}

void RecordWindow::ensure(std::uint32_t first, std::uint32_t n) {
  const std::uint64_t end = static_cast<std::uint64_t>(first) + n;
  if (firstCached_ <= first && static_cast<std::uint64_t>(firstCached_) + cachedCount_ >= end) {
    return;
  }
  EmptyOnFailure guard(*this);
  if (end > recordCount_) throw FormatError("records beyond the end of the table");

  // A miss loads at least a whole window, moved back so as not to run past
  // the table's end.
  const std::uint32_t d = n > windowRecords_ ? n : windowRecords_;
  const std::uint32_t start =
      static_cast<std::uint64_t>(first) + d > recordCount_ ? recordCount_ - d : first;
  const std::uint64_t position = baseOffset_ + static_cast<std::uint64_t>(start) * recordSize_;
  const std::uint64_t bytes = static_cast<std::uint64_t>(d) * recordSize_;
  // A stream names positions below 2^32 - 1 only; a table reaching further
  // comes from a damaged header.
  if (position + bytes > kLastPosition) throw FormatError("table beyond 32-bit positions");

  if (bytes > kProbeAbove) {
    std::uint8_t last;
    stream_->seekAbsolute(static_cast<std::uint32_t>(position + bytes - 1));
    if (stream_->read(&last, 1) != 1) throw FormatError("table ends early");
  }
  makeRoom(static_cast<std::uint32_t>(bytes));
  if (bytes > 0) {
    stream_->seekAbsolute(static_cast<std::uint32_t>(position));
    if (stream_->read(buffer_.get(), static_cast<std::uint32_t>(bytes)) != bytes) {
      throw FormatError("table ends early");
    }
  }
  firstCached_ = start;
  cachedCount_ = d;
  guard.dismiss();
}

void RecordWindow::makeRoom(std::uint32_t bytes) {
  if (bytes == 0) {
    release();
    return;
  }
  const std::uint64_t capacity = (bytes + kBufferGranule - 1) / kBufferGranule * kBufferGranule;
  if (capacity == bufferCapacity_) return;
  if (capacity > kLastPosition) throw MemoryError();
  release();
  buffer_.reset(new std::uint8_t[capacity]);
  bufferCapacity_ = static_cast<std::uint32_t>(capacity);
}

}  // namespace qvx::internal
