// WordBuffer: a buffer of unsigned 32-bit words over a Stream it does not own.
// Words move to and from the stream in whole buffers: capacity words per read
// or write, each word as 4 bytes, least significant byte first. A partial
// buffer reaches the stream only through flush or close.
//
// PassiveWordBuffer: a WordBuffer whose flush, close and abort do nothing. It
// works either over a stream that belongs to someone else (attach) or without
// any stream, in memory (allocate). In memory it never reads or writes outside
// its own words: whatever would need the stream (a refill, writing out a full
// buffer to make room for one more word, stepping back past word 0) raises
// FormatError instead.
//
// The owner of a WordBuffer also owns the BitStream above it (if any) and the
// Stream below it; destroying a WordBuffer frees only its words. One user at a
// time; no locks.
#ifndef QVX_STORAGE_WORD_BUFFER_H
#define QVX_STORAGE_WORD_BUFFER_H

#include <cstdint>
#include <memory>

#include "storage/stream.h"

namespace qvx::internal {

// The direction of a WordBuffer or BitStream, fixed at construction.
enum class Direction : std::uint32_t { Write = 0, Read = 1 };

// Larger capacities are clamped to this, so capacity * 4 bytes fits 32 bits.
inline constexpr std::uint32_t kMaxWordCapacity = 0x3fffffff;

class WordBuffer : public Closable {
 public:
  // An unusable buffer: no words and no stream until attach or allocate.
  explicit WordBuffer(Direction direction);
  WordBuffer(const WordBuffer&) = delete;
  WordBuffer& operator=(const WordBuffer&) = delete;
  // Frees the words; the stream is left alone.
  ~WordBuffer() override;

  // Allocates capacity words (clamped to kMaxWordCapacity, all 0) over stream
  // and calls reset. The stream must outlive this buffer's use of it.
  // Raises MemoryError for a capacity of 0 or when memory runs out.
  void attach(std::uint32_t capacity, Stream& stream);
  // The same without a stream: the buffer works in memory.
  void allocate(std::uint32_t capacity);

  // Start state for the direction, without touching the stream: exhausted
  // cleared, limit = capacity, pos = capacity when reading (so the first
  // getWord refills) and 0 when writing.
  void reset();

  // Stores word at pos and advances. When the buffer becomes full, all
  // capacity words are written to the stream with one write and pos becomes
  // 0. Without a stream the buffer holds capacity words and pos stays at
  // capacity; the next putWord, which would need the stream to make room,
  // raises FormatError and changes nothing.
  // REQUIRES: Write direction.
  void putWord(std::uint32_t word);

  // The word at pos, advancing pos. When pos has reached limit: FormatError if
  // the last refill was short (no data follows), otherwise refill first.
  // REQUIRES: Read direction.
  std::uint32_t getWord();

  // One read of capacity * 4 bytes into the words; pos becomes 0. Fewer than
  // 4 bytes read raises FormatError. A short read keeps its whole words
  // (limit = their number; trailing bytes are ignored) and sets exhausted.
  // Without a stream: FormatError.
  void refill();

  // Takes back the last count words put or got. Inside the buffer only pos
  // moves. Beyond it the stream is repositioned: reading, it seeks back over
  // the bytes the last refill read plus the missing words and refills;
  // writing, the word at the new position is read back into word 0 (FormatError
  // when it cannot be read in full) and the stream is left at that word, which
  // will be overwritten. Without a stream, stepping back past word 0 raises
  // FormatError and changes nothing.
  // REQUIRES (Read direction): at least count words were got since reset.
  void stepBack(std::uint32_t count);

  // Copies the first min(count, capacity) words to the start of the buffer;
  // pos and limit stay as they are.
  void fill(const std::uint32_t* words, std::uint32_t count);

  // Sets pos. A pos at or past the end is safe: the next getWord refills (or
  // raises), the next putWord raises without a stream.
  void setPosition(std::uint32_t position) { pos_ = position; }

  // Writes the first pos words to the stream (pos becomes 0), then flushes
  // the stream. FormatError when words are pending and there is no stream.
  void flush() override;
  // Write direction: writes the pending words (pos becomes 0). Neither
  // flushes nor closes the stream. Read direction: nothing.
  void close() override;
  // abort of the stream, if any. Never fails.
  void abort() noexcept override;

  Direction direction() const { return direction_; }
  // The words, in host order. For a buffer in memory the stored form of what
  // was written is the first pos() words, each as 4 bytes least significant
  // first. Valid until the next attach or allocate, or destruction.
  std::uint32_t* items() { return items_.get(); }
  const std::uint32_t* items() const { return items_.get(); }
  std::uint32_t pos() const { return pos_; }
  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t limit() const { return limit_; }

 private:
  void allocateItems(std::uint32_t capacity);
  std::uint32_t getWordSlow();
  void writeFullBuffer();
  void writeWords(std::uint32_t count);

  const Direction direction_;
  std::unique_ptr<std::uint32_t[]> items_;
  std::uint32_t capacity_ = 0;       // 0 until attach/allocate, then 1..kMaxWordCapacity
  std::uint32_t limit_ = 0;          // Read: valid words in items_; limit_ <= capacity_
  bool exhausted_ = false;           // the last refill was short: nothing follows limit_
  std::uint32_t pos_ = 0;            // next word to put or get
  std::uint32_t lastReadBytes_ = 0;  // bytes the last refill read (stepBack seeks over them)
  Stream* stream_ = nullptr;         // not owned; null after allocate
};

// A WordBuffer whose flush, close and abort do nothing: its stream, if any,
// belongs to someone else who finishes it.
class PassiveWordBuffer final : public WordBuffer {
 public:
  explicit PassiveWordBuffer(Direction direction) : WordBuffer(direction) {}
  void flush() override {}
  void close() override {}
  void abort() noexcept override {}
};

// ---- Inline bodies of the per-word operations ----

inline void WordBuffer::putWord(std::uint32_t word) {
  // Only a buffer without a stream (or whose last write failed) is full here.
  if (pos_ >= capacity_) writeFullBuffer();
  items_[pos_++] = word;
  if (pos_ == capacity_ && stream_ != nullptr) writeFullBuffer();
}

inline std::uint32_t WordBuffer::getWord() {
  if (pos_ < limit_) return items_[pos_++];
  return getWordSlow();
}

}  // namespace qvx::internal

#endif  // QVX_STORAGE_WORD_BUFFER_H
