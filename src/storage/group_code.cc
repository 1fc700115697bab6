/*
 * Turns an unsigned 32-bit integer into 5-bit groups on a bit stream and back, with neither
 * direction keeping state between calls.
 */
#include "storage/group_code.h"

#include "common/failure.h"

namespace qvx::internal {

void GroupCode::write(BitStream& out, std::uint32_t value) {
  for (;;) {
    const std::uint8_t group = static_cast<std::uint8_t>(value & ((1u << kGroupBits) - 1u));
    out.writeBits(&group, kGroupBits);
    value >>= kGroupBits;
    // Testing after the shift tells whether higher bits remain: 37 goes out as group 5, bit 1,
    // group 1, bit 0, and reads back as 5 + (1 << 5).
    out.writeBit(value != 0);
    if (value == 0) return;
  }
}

std::uint32_t GroupCode::read(BitStream& in) {
  std::uint32_t value = 0;
  for (std::uint32_t n = 0; n < kMaxGroups; ++n) {
    std::uint8_t group = 0;
    in.readBits(&group, kGroupBits);
    const std::uint32_t shift = n * kGroupBits;
    // The seventh group holds bits 30 and 31 only.
    if (shift + kGroupBits > 32 && (group >> (32 - shift)) != 0) {
      throw FormatError("group code exceeds 32 bits");
    }
    value |= static_cast<std::uint32_t>(group) << shift;
    if (in.readBit() == 0) return value;
  }
  throw FormatError("group code exceeds 32 bits");
}

}  // namespace qvx::internal
