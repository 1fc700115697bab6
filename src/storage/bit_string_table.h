// Bit strings and the read-only table interface over them.
//
// A bit string of n bits is held in ceil(n/8) bytes: bit j is bit (j mod 8) of
// byte (j div 8), bit 0 being the least significant bit (the order of
// bit_stream.h). A string of 0 bits occupies no bytes.
//
// BitStringTable slot order: destroy, lengthOf, maxLength, count, isWordMode,
// copyEntry, entryData, store, load.
#ifndef QVX_STORAGE_BIT_STRING_TABLE_H
#define QVX_STORAGE_BIT_STRING_TABLE_H

#include <cstdint>

#include "storage/bit_stream.h"

namespace qvx::internal {

// Orders bit strings by their bytes' numeric values, not bit by bit: compares
// the first min(la, lb) bits byte by byte as unsigned numbers (the last,
// partial byte with only its low bits kept); if they agree the longer string
// is the greater. Returns -1, 0 or 1.
// REQUIRES: a holds ceil(la/8) bytes and b ceil(lb/8) bytes.
int compareBitStrings(const std::uint8_t* a, std::uint32_t la, const std::uint8_t* b,
                      std::uint32_t lb);

class BitStringTable {
 public:
  virtual ~BitStringTable() = default;

  // Length in bits of entry index. REQUIRES: index < count().
  virtual std::uint32_t lengthOf(std::uint32_t index) const = 0;
  // Largest entry length seen, in bits (see the list's rules for when it falls).
  virtual std::uint32_t maxLength() const = 0;
  virtual std::uint32_t count() const = 0;
  // True when every entry is one 32-bit word and no byte pool is used.
  virtual bool isWordMode() const = 0;
  // Copies entry index to dest: its 4 bytes in word mode, ceil(length/8)
  // bytes in pool mode (none for length 0). lengthOut, when not null, gets
  // the entry's length. REQUIRES: index < count(); dest holds those bytes.
  virtual void copyEntry(std::uint32_t index, std::uint8_t* dest,
                         std::uint32_t* lengthOut) const = 0;
  // The entry's bytes without copying (in word mode its 32-bit word as 4
  // bytes). lengthOut, when not null, gets its length. Valid until the table
  // is next changed. REQUIRES: index < count().
  virtual const std::uint8_t* entryData(std::uint32_t index, std::uint32_t* lengthOut) const = 0;
  // Appends the stored form to out, with no padding before or after.
  // REQUIRES: out is in the Write direction.
  virtual void store(BitStream& out) const = 0;
  // Replaces the contents with a stored form read from in. Raises
  // FormatError for a short or malformed stored form (the table is then left
  // cleared or partly filled) and MemoryError when memory runs out.
  // REQUIRES: in is in the Read direction.
  virtual void load(BitStream& in) = 0;
};

// ---- Inline body ----

inline int compareBitStrings(const std::uint8_t* a, std::uint32_t la, const std::uint8_t* b,
                             std::uint32_t lb) {
  const std::uint32_t n = la < lb ? la : lb;
  const std::uint32_t whole = n >> 3;
  for (std::uint32_t i = 0; i < whole; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  const std::uint32_t partial = n & 7u;
  if (partial != 0) {
    const std::uint32_t mask = (1u << partial) - 1u;
    const std::uint32_t x = a[whole] & mask;
    const std::uint32_t y = b[whole] & mask;
    if (x != y) return x < y ? -1 : 1;
  }
  if (la == lb) return 0;
  return la > lb ? 1 : -1;
}

}  // namespace qvx::internal

#endif  // QVX_STORAGE_BIT_STRING_TABLE_H
