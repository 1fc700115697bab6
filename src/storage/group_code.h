// GroupCode: the variable-length code of unsigned 32-bit integers used in
// stored bit sequences.
//
// A value is written as groups of 5 bits, lowest group first; each group is
// followed by one continuation bit (1: another group follows). So 0 is six 0
// bits, values below 32 take 6 bits, 32 takes 12, and 2^32 - 1 takes seven
// groups, 42 bits.
#ifndef QVX_STORAGE_GROUP_CODE_H
#define QVX_STORAGE_GROUP_CODE_H

#include <cstdint>

#include "storage/bit_stream.h"

namespace qvx::internal {

class GroupCode {
 public:
  static constexpr std::uint32_t kGroupBits = 5;
  // A 32-bit value never needs more groups than this.
  static constexpr std::uint32_t kMaxGroups = 7;

  // Appends value. REQUIRES: out is in the Write direction.
  static void write(BitStream& out, std::uint32_t value);

  // Reads one value. Raises FormatError when the code does not describe a
  // 32-bit value (an eighth group, or a seventh group above 3), and passes on
  // the FormatError of a stream that ends inside the code. Never loops past
  // kMaxGroups groups. REQUIRES: in is in the Read direction.
  static std::uint32_t read(BitStream& in);
};

}  // namespace qvx::internal

#endif  // QVX_STORAGE_GROUP_CODE_H
