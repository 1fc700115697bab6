// StateTable: the built-in directory of the 62 United States state and
// territory names with their two-letter codes.
//
// Two parallel constant arrays, names and codes, share one index per entry.
// The order is fixed (indexes refer to it); the lookups binary-search an
// index of each array sorted at compile time, so neither array needs to be.
// Texts handed out point into the constant arrays and stay valid for the
// life of the library. Thread-safe.
#ifndef QVX_COMMON_STATE_TABLE_H
#define QVX_COMMON_STATE_TABLE_H

#include <cstdint>

namespace qvx::internal {

inline constexpr std::uint32_t kStateCount = 62;
// Longest name (45 characters) plus its terminator.
inline constexpr std::uint32_t kStateNameBufferSize = 46;

// The entry at index; REQUIRES: index < kStateCount.
const char* stateNameAt(std::uint32_t index);
const char* stateCodeAt(std::uint32_t index);

// The first entry whose name (or code) equals text as a whole, ignoring ASCII
// letter case; no trimming. Returns false and leaves index alone when none does.
// REQUIRES: text is zero-terminated.
bool stateIndexOfName(const char* text, std::uint32_t& index);
bool stateIndexOfCode(const char* text, std::uint32_t& index);

// stateIndexOfName, then the code of that entry (or stateIndexOfCode, then the name).
// Returns false and leaves the output alone when nothing matches.
bool stateCodeOfName(const char* text, const char*& code);
bool stateNameOfCode(const char* text, const char*& name);

}  // namespace qvx::internal

#endif  // QVX_COMMON_STATE_TABLE_H
