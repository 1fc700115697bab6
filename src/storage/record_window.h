// RecordWindow: a cache of one contiguous run of fixed-size records of one
// stored table, read on demand from a Stream it does not own.
//
// Record i of the table lies at byte baseOffset + i * recordSize of the
// stream. While cached it lies at (i - firstCached) * recordSize of buffer().
// The table readers of query/ hold one (through InPlaceWindow) and add the
// record layout and the checks of record numbers.
#ifndef QVX_STORAGE_RECORD_WINDOW_H
#define QVX_STORAGE_RECORD_WINDOW_H

#include <cstdint>
#include <memory>

#include "storage/stream.h"

namespace qvx::internal {

class RecordWindow {
 public:
  RecordWindow() = default;
  RecordWindow(const RecordWindow&) = delete;
  RecordWindow& operator=(const RecordWindow&) = delete;
  ~RecordWindow();

  // Makes records first .. first + n - 1 resident. A miss loads at least
  // windowRecords records, moved back so as not to run past the table's end.
  // REQUIRES nothing of the caller: first + n beyond recordCount raises
  // FormatError (only a damaged file asks for it). A short read raises
  // FormatError; any failure leaves the window empty.
  void ensure(std::uint32_t first, std::uint32_t n);

  // Drops the cache and points the window at a table.
  void attach(Stream* stream, std::uint32_t baseOffset, std::uint32_t recordCount,
              std::uint32_t recordSize, std::uint32_t windowSize);
  // Frees the buffer; nothing is cached afterwards.
  void release() noexcept;

  // The cached record i.
  // REQUIRES: firstCached() <= i < firstCached() + cachedCount().
  // Valid until the next ensure, attach or release.
  const std::uint8_t* recordAt(std::uint32_t i) const;

  std::uint32_t baseOffset() const { return baseOffset_; }
  std::uint32_t recordCount() const { return recordCount_; }
  std::uint32_t recordSize() const { return recordSize_; }
  std::uint32_t windowRecords() const { return windowRecords_; }
  std::uint32_t firstCached() const { return firstCached_; }
  std::uint32_t cachedCount() const { return cachedCount_; }
  std::uint32_t bufferCapacity() const { return bufferCapacity_; }
  const std::uint8_t* buffer() const { return buffer_.get(); }

 private:
  // Gives buffer_ room for bytes: keeps it when bytes rounds up to the same
  // multiple of 64 as its capacity, else replaces it (emptying the cache);
  // 0 bytes releases it.
  void makeRoom(std::uint32_t bytes);

  Stream* stream_ = nullptr;
  std::uint32_t baseOffset_ = 0;
  std::uint32_t recordCount_ = 0;
  std::uint32_t windowRecords_ = 0;  // min(recordCount, window size asked for)
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint32_t bufferCapacity_ = 0;  // 0 or a multiple of 64
  std::uint32_t firstCached_ = 0;
  std::uint32_t cachedCount_ = 0;
  std::uint32_t recordSize_ = 0;
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_RECORD_WINDOW_H
