// StoredText: the texts an index file holds, byte by byte. The creator
// refuses every record and date outside these rules, and a reader takes any
// stored item outside them for a sign of a damaged file, so both sides keep
// the rules here.
//
// - A ZIP code is given as exactly five ASCII digits and stored as its
//   number, at most kMaxZip.
// - A state code is given as two ASCII letters (either case) and stored
//   upper-cased: two of A to Z.
// - A city may hold any byte except the control bytes 0x00 to 0x1F and 0x7F;
//   bytes from 0x80 on are kept as they are (no character set is assumed).
//   It is stored normalized (normalize_name.h) with a to z upper-cased, and
//   must not be empty then.
// - A data date is a day of the proleptic Gregorian calendar in the years 1
//   to 9999.
#ifndef QVX_COMMON_STORED_TEXT_H
#define QVX_COMMON_STORED_TEXT_H

#include <cstddef>
#include <cstdint>

#include "qvxconv.h"

namespace qvx::internal {

// A byte that a city given to the creator may hold.
constexpr bool isCityByte(std::uint8_t c) { return c >= 0x20 && c != 0x7F; }

// The length bytes at text are all city bytes. Looks at eight bytes a step.
bool isCityText(const char* text, std::size_t length);

// A byte of a stored key text: a city byte that upper-casing leaves alone.
constexpr bool isStoredKeyByte(std::uint8_t c) { return isCityByte(c) && !(c >= 'a' && c <= 'z'); }

// A byte of a stored state code.
constexpr bool isStoredStateByte(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }

// text is exactly five ASCII digits. REQUIRES: text is zero-terminated.
bool isZipText(const char* text);

// text is exactly two ASCII letters. REQUIRES: text is zero-terminated.
bool isStateText(const char* text);

// city (length bytes) is a stored city: not empty, stored key bytes only,
// no space at either end and no two spaces in a row.
bool isStoredCity(const char* city, std::uint32_t length);

// date is a real calendar day of the years 1 to 9999.
bool isCalendarDate(const DataDate& date);

}  // namespace qvx::internal

#endif  // QVX_COMMON_STORED_TEXT_H
