// Bit order: least significant bit first. Bit k of a bit sequence is bit
// (k mod 32) of word (k div 32), and words are stored least significant byte
// first, so bit k is bit (k mod 8) of byte (k div 8) of the stored data. A
// stored sequence always ends on a 32-bit word; the bits after its end are 0.
// Byte arrays given to writeBits and filled by readBits follow the same rule.
//
// BitStream: one 32-bit accumulator over a WordBuffer it does not own. It
// writes or reads single bits and runs of bits in one Direction, fixed at
// construction.
//
// Order of calls. Writing: attach, then writeBit/writeBits; flush pushes the
// incomplete word (zero-padded) and flushes the layers below, and writing may
// go on afterwards: the next write takes that word back and completes it, so
// the stored bytes are the same as without the flush. reset after flush starts
// the next bits on a fresh word (how sections are aligned). Finish with close
// of the BitStream, then of the WordBuffer. Reading: position the stream,
// reset the WordBuffer and the BitStream, then readBit/readBits.
//
// One user at a time; no locks.
#ifndef QVX_STORAGE_BIT_STREAM_H
#define QVX_STORAGE_BIT_STREAM_H

#include <cassert>
#include <cstdint>

#include "storage/stream.h"
#include "storage/word_buffer.h"

namespace qvx::internal {

class BitStream : public Closable {
 public:
  // Unusable until attach.
  explicit BitStream(Direction direction) : direction_(direction) {}
  BitStream(const BitStream&) = delete;
  BitStream& operator=(const BitStream&) = delete;
  // The word buffer is left alone.
  ~BitStream() override = default;

  // Records wordBuffer (which must outlive this stream's use of it) and
  // calls reset. REQUIRES: wordBuffer has the same direction.
  void attach(WordBuffer& wordBuffer);
  // Starts a new word: bits = 32 when reading (the next bit fetches a word),
  // 0 when writing; acc = 0; partialPushed cleared.
  void reset();

  // ---- Write direction ----
  // Each writeBit and writeBits first takes back a word that flush pushed
  // (the resume step). Invariant between calls: bits < 32 and every bit of
  // acc at or above bits is 0.

  // Appends one bit (1 when bit is nonzero). Hot path: inline below.
  void writeBit(std::uint32_t bit);
  // Appends bits 0 .. count-1 of data (REQUIRES: ceil(count/8) bytes).
  void writeBits(const std::uint8_t* data, std::uint32_t count);
  // Puts acc whatever bits is; acc = bits = 0. No resume step.
  void endWord();
  // Clears the bits of acc at and above bits (all of acc when bits is 0).
  void trimPending();

  // ---- Read direction ----

  // The next bit, 0 or 1. Hot path: inline below. Raises FormatError past
  // the end of the stored words (never before the first missing word).
  std::uint32_t readBit();
  // Reads the next count bits into ceil(count/8) bytes of out; the bits of
  // the last byte above count mod 8 are 0. Fetches a word only when one of
  // its bits is needed.
  void readBits(std::uint8_t* out, std::uint32_t count);
  // acc = the next word, bits = 0; skips what is left of the current word.
  void nextWord();

  // Write direction: when bits > 0 and the word was not already pushed,
  // puts the incomplete word and sets partialPushed (acc and bits stay, so
  // writing can go on); then flush of the word buffer. Read direction:
  // nothing.
  void flush() override;
  // Write direction: when partialPushed is clear and bits > 0, puts acc and
  // clears acc and bits. Does not close the word buffer. Read: nothing.
  void close() override;
  // abort of the word buffer, if any. Never fails.
  void abort() noexcept override;

  std::uint32_t acc() const { return acc_; }
  std::uint32_t bits() const { return bits_; }

 private:
  // Takes back the word that flush pushed.
  void resume();

  const Direction direction_;
  std::uint32_t acc_ = 0;
  // Bits of acc written (Write, 0..31 between calls) or consumed (Read,
  // 0..32; 32 means the next bit needs a new word).
  std::uint32_t bits_ = 0;
  WordBuffer* wordBuffer_ = nullptr;  // not owned
  bool partialPushed_ = false;        // flush put the incomplete word acc
};

// ---- Inline bodies of the per-bit operations ----
// Bounds are checked once per word, in the word buffer.

inline void BitStream::writeBit(std::uint32_t bit) {
  assert(direction_ == Direction::Write && bits_ < 32);
  if (partialPushed_) resume();
  acc_ |= static_cast<std::uint32_t>(bit != 0) << bits_;
  if (++bits_ == 32) {
    wordBuffer_->putWord(acc_);
    acc_ = 0;
    bits_ = 0;
  }
}

inline std::uint32_t BitStream::readBit() {
  assert(direction_ == Direction::Read);
  if (bits_ == 32) nextWord();
  return (acc_ >> bits_++) & 1u;
}

inline void BitStream::nextWord() {
  acc_ = wordBuffer_->getWord();
  bits_ = 0;
}

}  // namespace qvx::internal

#endif  // QVX_STORAGE_BIT_STREAM_H
