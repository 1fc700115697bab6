// LazyImageStream: the converter's read-only stream over its index file.
//
// It reads straight from the file until the queries have made
// kReadsBeforeImage window reads; then it reads the file whole into memory
// once and serves every later read from there. A host that asks a question
// or two (a one-shot tool) pays only for the few windows it reads; a host that
// asks many pays one read of the file instead of a system call per window.
// A file too large to be an index is never loaded and stays read in place.
//
// Reads before arm() (the header, the model, the directories at open) are
// not counted. Positions and results are those of the file in either mode.
// Owns the file's stream. One thread at a time.
#ifndef QVX_QUERY_LAZY_IMAGE_STREAM_H
#define QVX_QUERY_LAZY_IMAGE_STREAM_H

#include <cstdint>
#include <memory>

#include "storage/memory_stream.h"
#include "storage/stream.h"

namespace qvx::internal {

inline constexpr std::uint32_t kReadsBeforeImage = 16;

class LazyImageStream final : public Stream {
 public:
  // REQUIRES: file is open for reading.
  explicit LazyImageStream(std::unique_ptr<Stream> file);

  // Starts counting reads towards the switch to the image.
  void arm() { armed_ = true; }
  bool holdsImage() const { return image_ != nullptr; }
  // The file's bytes once the image is loaded. REQUIRES: holdsImage().
  // Valid for the life of the stream.
  const std::uint8_t* imageData() const { return image_->data(); }
  std::uint32_t imageSize() const { return image_->size(); }

  void flush() override {}
  // Closes the file (or lets the image go). Raises what the file raises.
  void close() override;
  void abort() noexcept override;
  std::uint32_t seekRelative(std::int32_t distance) override;
  // Always raises FileError: the stream is read-only.
  void write(const void* data, std::uint32_t count) override;
  // Reads as the file would. The read that passes kReadsBeforeImage first
  // reads the file whole; a failure there is this read's failure (and the
  // stream keeps reading the file in place from then on).
  std::uint32_t read(void* buffer, std::uint32_t count) override;
  std::uint32_t seekAbsolute(std::uint32_t position) override;
  std::uint32_t tell() override;

 private:
  Stream& current() { return image_ ? static_cast<Stream&>(*image_) : *file_; }
  void loadImage();

  std::unique_ptr<Stream> file_;
  std::unique_ptr<MemoryStream> image_;  // once loaded; the file is then closed
  std::uint32_t reads_ = 0;              // counted after arm()
  bool armed_ = false;
  bool tried_ = false;  // the image is loaded at most once
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_LAZY_IMAGE_STREAM_H
