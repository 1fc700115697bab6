// Words reach the stream as 4 bytes each, least significant byte first. The
// words are converted in place to that order just before a write (and back
// just after) and just after a read, so one buffer serves both and each move
// is one call to the stream.
#include "storage/word_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "common/failure.h"
#include "storage/coding.h"

namespace qvx::internal {

namespace {

// Stored order -> host order, in place.
void wordsFromStored(std::uint32_t* words, std::uint32_t count) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(words);
  for (std::uint32_t i = 0; i < count; ++i) words[i] = decodeFixed32(bytes + 4 * i);
}

// Host order -> stored order, in place.
void wordsToStored(std::uint32_t* words, std::uint32_t count) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(words);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t word = words[i];
    encodeFixed32(bytes + 4 * i, word);
  }
}

// A seek distance of -words * 4 - extraBytes, or FormatError when it does not
// fit a signed 32-bit distance.
std::int32_t backwardDistance(std::uint64_t words, std::uint64_t extraBytes) {
  const std::uint64_t bytes = words * 4 + extraBytes;
  if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    throw FormatError("step back too far");
  }
  return -static_cast<std::int32_t>(bytes);
}

}  // namespace

WordBuffer::WordBuffer(Direction direction) : direction_(direction) {}

WordBuffer::~WordBuffer() = default;

void WordBuffer::allocateItems(std::uint32_t capacity) {
  if (capacity == 0) throw MemoryError();
  capacity = std::min(capacity, kMaxWordCapacity);
  items_.reset();
  capacity_ = 0;
  limit_ = 0;
  pos_ = 0;
  // Zeroed, so that no word is ever read uninitialised.
  items_.reset(new std::uint32_t[capacity]());
  capacity_ = capacity;
}

void WordBuffer::attach(std::uint32_t capacity, Stream& stream) {
  stream_ = nullptr;
  allocateItems(capacity);
  stream_ = &stream;
  reset();
}

void WordBuffer::allocate(std::uint32_t capacity) {
  stream_ = nullptr;
  allocateItems(capacity);
  reset();
}

void WordBuffer::reset() {
  exhausted_ = false;
  limit_ = capacity_;
  lastReadBytes_ = 0;
  pos_ = direction_ == Direction::Read ? capacity_ : 0;
}

std::uint32_t WordBuffer::getWordSlow() {
  if (exhausted_) throw FormatError("bit data ends");
  refill();
  return items_[pos_++];
}

void WordBuffer::refill() {
  if (stream_ == nullptr) throw FormatError("word buffer has no stream to refill from");
  const std::uint32_t got = stream_->read(items_.get(), capacity_ * 4);
  lastReadBytes_ = got;
  const std::uint32_t words = std::min(got / 4, capacity_);
  if (words == 0) {
    // Nothing usable follows: a further getWord raises without reading again.
    limit_ = 0;
    pos_ = 0;
    exhausted_ = true;
    throw FormatError("bit data ends");
  }
  wordsFromStored(items_.get(), words);
  limit_ = words;
  exhausted_ = words < capacity_;
  pos_ = 0;
}

void WordBuffer::writeWords(std::uint32_t count) {
  if (stream_ == nullptr) throw FormatError("word buffer has no stream to write to");
  wordsToStored(items_.get(), count);
  try {
    stream_->write(items_.get(), count * 4);
  } catch (...) {
    wordsFromStored(items_.get(), count);
    throw;
  }
  wordsFromStored(items_.get(), count);
}

void WordBuffer::writeFullBuffer() {
  // When this fails pos_ stays at capacity_: the words are kept and every
  // later putWord comes back here instead of writing past the buffer.
  if (stream_ == nullptr) throw FormatError("word buffer in memory is full");
  writeWords(capacity_);
  pos_ = 0;
}

void WordBuffer::stepBack(std::uint32_t count) {
  const std::uint32_t inside = std::min(count, pos_);
  const std::uint32_t rest = count - inside;
  if (rest == 0) {
    pos_ -= inside;
    return;
  }
  if (stream_ == nullptr) throw FormatError("step back past the first word in memory");
  pos_ -= inside;
  if (direction_ == Direction::Read) {
    // The stream stands after the bytes of the last refill; go back over
    // them and over the words before them that were taken back.
    stream_->seekRelative(backwardDistance(rest, lastReadBytes_));
    refill();
    return;
  }
  // Writing: pos_ is 0, so the buffered words are all taken back; reread the
  // word at the new position so that items_[pos_] holds it.
  stream_->seekRelative(backwardDistance(rest, 0));
  std::uint8_t stored[4];
  if (stream_->read(stored, 4) != 4) throw FormatError("word to step back to cannot be read");
  items_[0] = decodeFixed32(stored);
  stream_->seekRelative(-4);
}

void WordBuffer::fill(const std::uint32_t* words, std::uint32_t count) {
  const std::uint32_t n = std::min(count, capacity_);
  if (n > 0) std::memcpy(items_.get(), words, static_cast<std::size_t>(n) * 4);
}

void WordBuffer::flush() {
  if (pos_ > 0) {
    writeWords(std::min(pos_, capacity_));
    pos_ = 0;
  }
  if (stream_ != nullptr) stream_->flush();
}

void WordBuffer::close() {
  if (direction_ != Direction::Write) return;
  if (pos_ > 0) {
    writeWords(std::min(pos_, capacity_));
    pos_ = 0;
  }
}

void WordBuffer::abort() noexcept {
  if (stream_ != nullptr) stream_->abort();
}

}  // namespace qvx::internal
