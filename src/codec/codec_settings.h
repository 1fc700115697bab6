// CodecSettings: the three settings of a name codec model, which travel in the
// index file's codec block.
#ifndef QVX_CODEC_CODEC_SETTINGS_H
#define QVX_CODEC_CODEC_SETTINGS_H

#include <cstdint>

namespace qvx::internal {

struct CodecSettings {
  // 1: every coded text begins with a repeat bit; 0: no repeat bit.
  std::uint32_t repeatMode = 0;
  // 1: the alphabet is all 256 bytes; 0: the bytes seen in training.
  std::uint32_t byteAlphabet = 0;
  // Size of the previous-text buffers, without the terminating zero.
  std::uint32_t maxKeyLength = 0;
};

// The settings the index creator always uses.
inline constexpr CodecSettings kIndexCodecSettings = {1, 0, 256};

}  // namespace qvx::internal

#endif  // QVX_CODEC_CODEC_SETTINGS_H
