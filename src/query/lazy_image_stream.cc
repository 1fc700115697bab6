/*
 * Passes reads and seeks to the file until enough reads are counted, then swaps in a memory image.
 * Since current picks the image as soon as it exists, loadImage hands over the read position
 * before the swap.
 */
#include "query/lazy_image_stream.h"

#include "common/failure.h"
#include "query/index_image.h"

namespace qvx::internal {

LazyImageStream::LazyImageStream(std::unique_ptr<Stream> file) : file_(std::move(file)) {}

void LazyImageStream::close() {
  if (image_) image_->close();
  file_->close();
}

void LazyImageStream::abort() noexcept {
  if (image_) image_->abort();
  file_->abort();
}

std::uint32_t LazyImageStream::seekRelative(std::int32_t distance) {
  return current().seekRelative(distance);
}

void LazyImageStream::write(const void*, std::uint32_t) {
  throw FileError(FileCause::Generic, -1, {});
}

std::uint32_t LazyImageStream::read(void* buffer, std::uint32_t count) {
  // Once armed, reads 1 to 16 go to the file; read 17 triggers the load and is itself served from
  // the image if that succeeds.
  if (armed_ && !tried_ && ++reads_ > kReadsBeforeImage) loadImage();
  return current().read(buffer, count);
}

std::uint32_t LazyImageStream::seekAbsolute(std::uint32_t position) {
  return current().seekAbsolute(position);
}

std::uint32_t LazyImageStream::tell() { return current().tell(); }

void LazyImageStream::loadImage() {
  // Set before anything can throw, so a failed load is not repeated at the next read.
  tried_ = true;
  const std::uint32_t position = file_->tell();
  std::unique_ptr<MemoryStream> image = readIndexImage(*file_);
  if (!image) {
    file_->seekAbsolute(position);
    return;
  }
  image->seekAbsolute(position);
  image_ = std::move(image);
  // Everything the file holds is in memory now: nothing is lost by closing
  // it without a report.
  file_->abort();
}

}  // namespace qvx::internal
