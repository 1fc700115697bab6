#include "storage/bit_stream.h"

#include <algorithm>

namespace qvx::internal {

void BitStream::attach(WordBuffer& wordBuffer) {
  assert(wordBuffer.direction() == direction_);
  wordBuffer_ = &wordBuffer;
  reset();
}

void BitStream::reset() {
  bits_ = direction_ == Direction::Read ? 32 : 0;
  acc_ = 0;
  partialPushed_ = false;
}

void BitStream::resume() {
  // flush put the incomplete word acc_; take it back so that completing it
  // stores it again at the same position.
  wordBuffer_->stepBack(1);
  partialPushed_ = false;
}

// Moves up to 8 bits per step: the byte's bits go into acc_ at bits_; when the
// word completes, the bits of the byte that did not fit start the next word.
void BitStream::writeBits(const std::uint8_t* data, std::uint32_t count) {
  assert(direction_ == Direction::Write && bits_ < 32);
  if (partialPushed_) resume();
  while (count > 0) {
    const std::uint32_t v = *data++;
    const std::uint32_t take = std::min({32 - bits_, count, 8u});
    acc_ |= v << bits_;  // bits of v beyond bit 31 drop out
    bits_ += take;
    count -= take;
    if (bits_ == 32) {
      wordBuffer_->putWord(acc_);
      acc_ = 0;
      bits_ = 0;
      const std::uint32_t rest = std::min(8 - take, count);
      if (rest > 0) {
        acc_ = (v >> take) & ((1u << rest) - 1u);
        bits_ = rest;
        count -= rest;
      }
    }
  }
  // The last byte may have put bits above bits_ that are not part of the data.
  trimPending();
}

void BitStream::endWord() {
  wordBuffer_->putWord(acc_);
  acc_ = 0;
  bits_ = 0;
}

void BitStream::trimPending() {
  if (bits_ == 0) {
    acc_ = 0;
  } else if (bits_ < 32) {
    acc_ &= (1u << bits_) - 1u;
  }
}

// One output byte per step; a new word is fetched only when one of its bits is
// needed, so reading exactly to the end of a word fetches nothing.
void BitStream::readBits(std::uint8_t* out, std::uint32_t count) {
  assert(direction_ == Direction::Read);
  while (count > 0) {
    if (bits_ == 32) nextWord();
    const std::uint32_t take = std::min(count, 8u);
    std::uint32_t byte = acc_ >> bits_;
    const std::uint32_t avail = 32 - bits_;
    if (take > avail) {
      acc_ = wordBuffer_->getWord();
      byte |= acc_ << avail;
      bits_ = take - avail;
    } else {
      bits_ += take;
    }
    *out++ = static_cast<std::uint8_t>(byte & ((1u << take) - 1u));
    count -= take;
  }
}

void BitStream::flush() {
  if (direction_ != Direction::Write) return;
  // A word already pushed by an earlier flush is still the current one:
  // pushing it again would store it twice.
  if (bits_ > 0 && !partialPushed_) {
    wordBuffer_->putWord(acc_);
    partialPushed_ = true;
  }
  wordBuffer_->flush();
}

void BitStream::close() {
  if (direction_ != Direction::Write) return;
  if (!partialPushed_ && bits_ > 0) {
    wordBuffer_->putWord(acc_);
    acc_ = 0;
    bits_ = 0;
  }
}

void BitStream::abort() noexcept {
  if (wordBuffer_ != nullptr) wordBuffer_->abort();
}

}  // namespace qvx::internal
