/*
 * Serves runs of table records from copied buffers or straight from the memory image, choosing
 * anew on each ensure. attach sets the table's place and size before ensure makes a run resident,
 * and copies_ keeps that geometry even when the image supplies the bytes.
 */
#include "query/in_place_window.h"

#include "common/failure.h"

namespace qvx::internal {

void InPlaceWindow::attach(Stream& stream, std::uint32_t baseOffset, std::uint32_t recordCount,
                           std::uint32_t recordSize, std::uint32_t windowSize) {
  dropInPlaceRun();
  copies_.attach(&stream, baseOffset, recordCount, recordSize, windowSize);
}

void InPlaceWindow::readInPlaceFrom(const LazyImageStream* source) {
  source_ = source;
  dropInPlaceRun();
}

void InPlaceWindow::dropInPlaceRun() {
  inPlace_ = false;
  run_ = nullptr;
  runFirst_ = 0;
  runCount_ = 0;
}

void InPlaceWindow::ensure(std::uint32_t first, std::uint32_t n) {
  if (source_ == nullptr || !source_->holdsImage()) {
    copies_.ensure(first, n);
    return;
  }
  if (!inPlace_) {
    // The copies are no longer needed; a view into them was replaced by
    // whoever asked for this ensure.
    copies_.release();
  }
  dropInPlaceRun();
  // Set before the checks that may throw, so a failed ensure leaves a run of 0 records and not the
  // old one.
  inPlace_ = true;
  // With first 4294967295 and n 2, a 32-bit sum would wrap to 1 and pass the check.
  const std::uint64_t end = std::uint64_t{first} + n;
  if (end > copies_.recordCount()) throw FormatError("records beyond the end of the table");
  const std::uint64_t recordSize = copies_.recordSize();
  const std::uint64_t from = std::uint64_t{copies_.baseOffset()} + first * recordSize;
  const std::uint64_t to = from + n * recordSize;
  if (to > source_->imageSize()) throw FormatError("table ends early");
  run_ = source_->imageData() + from;
  runFirst_ = first;
  runCount_ = n;
}

}  // namespace qvx::internal
