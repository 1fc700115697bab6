// InPlaceWindow: a record window that, once the converter's stream holds the
// whole file in memory, stops copying records into a buffer of its own and
// reads them where they lie in that image.
//
// Until then (and for windows given no image source) it copies through a
// RecordWindow. Either way callers reach records only through residentFirst,
// residentCount and resident, which answer for the mode in force:
//   copy mode:     the run that RecordWindow::ensure cached (at least a
//                  window of records);
//   in-place mode: exactly the records first .. first + n - 1 of the last
//                  ensure, pointing into the image.
// In both modes ensure raises FormatError for records beyond the table or
// beyond the end of the file, and leaves nothing resident when it fails.
//
// The table readers hold one as a member and check record numbers against
// the table before they ask it for records: its own operations assume them.
#ifndef QVX_QUERY_IN_PLACE_WINDOW_H
#define QVX_QUERY_IN_PLACE_WINDOW_H

#include <cstddef>
#include <cstdint>

#include "query/lazy_image_stream.h"
#include "storage/record_window.h"
#include "storage/stream.h"

namespace qvx::internal {

// Least number of records a windowed table reads at a time.
inline constexpr std::uint32_t kWindowRecords = 16;

class InPlaceWindow {
 public:
  // Drops what is resident and points the window at recordCount records of
  // recordSize bytes at baseOffset of stream (not owned); reads nothing.
  void attach(Stream& stream, std::uint32_t baseOffset, std::uint32_t recordCount,
              std::uint32_t recordSize, std::uint32_t windowSize);

  // Reads records in place from source's image once it holds one; null
  // keeps copy mode. source must outlive the window's use; it must be the
  // stream the window is attached to.
  void readInPlaceFrom(const LazyImageStream* source);

  // Makes records first .. first + n - 1 resident (see above).
  void ensure(std::uint32_t first, std::uint32_t n);

  std::uint32_t residentFirst() const { return inPlace_ ? runFirst_ : copies_.firstCached(); }
  std::uint32_t residentCount() const { return inPlace_ ? runCount_ : copies_.cachedCount(); }
  // Record i. REQUIRES: residentFirst() <= i < residentFirst() + residentCount().
  // Valid until the next ensure or attach.
  const std::uint8_t* resident(std::uint32_t i) const {
    return inPlace_ ? run_ + static_cast<std::size_t>(i - runFirst_) * copies_.recordSize()
                    : copies_.recordAt(i);
  }

  std::uint32_t recordCount() const { return copies_.recordCount(); }
  // The run copied in copy mode (none once records are read in place).
  std::uint32_t firstCached() const { return copies_.firstCached(); }
  std::uint32_t cachedCount() const { return copies_.cachedCount(); }

 private:
  // Forgets the in-place run.
  void dropInPlaceRun();

  RecordWindow copies_;
  const LazyImageStream* source_ = nullptr;
  bool inPlace_ = false;
  const std::uint8_t* run_ = nullptr;  // record runFirst_ in the image
  std::uint32_t runFirst_ = 0;
  std::uint32_t runCount_ = 0;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_IN_PLACE_WINDOW_H
