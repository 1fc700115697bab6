#include "query/index_image.h"

#include <vector>

namespace qvx::internal {

std::unique_ptr<MemoryStream> readIndexImage(Stream& stream) {
  constexpr std::uint32_t kChunk = 256u << 10;
  std::vector<std::uint8_t> bytes;
  stream.seekAbsolute(0);
  for (;;) {
    const std::size_t size = bytes.size();
    if (size >= kMaxIndexImage) {
      std::uint8_t probe;
      if (stream.read(&probe, 1) != 0) return nullptr;
      break;
    }
    const std::size_t room = kMaxIndexImage - size;
    const std::uint32_t want = static_cast<std::uint32_t>(room < kChunk ? room : kChunk);
    bytes.resize(size + want);
    const std::uint32_t got = stream.read(bytes.data() + size, want);
    bytes.resize(size + got);
    if (got == 0) break;
  }
  bytes.shrink_to_fit();
  return std::make_unique<MemoryStream>(std::move(bytes));
}

}  // namespace qvx::internal
