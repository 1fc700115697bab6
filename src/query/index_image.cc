#include "query/index_image.h"

#include <vector>

namespace qvx::internal {
namespace {

// Whether the stream holds a byte at position.
bool holdsByteAt(Stream& stream, std::uint32_t position) {
  std::uint8_t byte;
  stream.seekAbsolute(position);
  return stream.read(&byte, 1) == 1;
}

}  // namespace

std::unique_ptr<MemoryStream> readIndexImage(Stream& stream) {
  if (holdsByteAt(stream, kMaxIndexImage)) return nullptr;
  // The size, found by halving, so that the image is allocated once at its
  // size: size - 1 is the last position that holds a byte.
  std::uint32_t lo = 0;               // positions below lo hold bytes
  std::uint32_t hi = kMaxIndexImage;  // positions from hi on hold none
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (holdsByteAt(stream, mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  std::vector<std::uint8_t> bytes(lo);
  stream.seekAbsolute(0);
  std::uint32_t done = 0;
  while (done < lo) {
    const std::uint32_t got = stream.read(bytes.data() + done, lo - done);
    if (got == 0) break;  // the file shrank meanwhile: keep what is there
    done += got;
  }
  bytes.resize(done);
  return std::make_unique<MemoryStream>(std::move(bytes));
}

}  // namespace qvx::internal
