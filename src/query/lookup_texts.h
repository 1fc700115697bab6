// Lookup texts: how the converter reads the ZIP, state and city texts of a
// query before it searches the index. One reading per kind of text, so that
// every lookup that takes a kind of text gives it the same verdict.
//
// White space here is ASCII white space: space, \t \n \v \f \r.
//
// The functions hold no data; any thread may call them.
#ifndef QVX_QUERY_LOOKUP_TEXTS_H
#define QVX_QUERY_LOOKUP_TEXTS_H

#include <cstdint>
#include <string>

namespace qvx::internal {

// A ZIP code text: after optional surrounding white space, one to five
// digits (a shorter text is read with leading zeros: "501" is 00501),
// optionally followed by a ZIP+4 extension ('-' or one space, then exactly
// four digits), or exactly nine digits (five and the extension). Returns
// true with zip set to the five-digit number (the extension is not part of
// it), or false with zip untouched for any other text: a sign, letters, other
// lengths or separators. REQUIRES: text is zero-terminated.
bool readZipText(const char* text, std::uint32_t& zip);

// A state text: after trimming white space, two ASCII letters (any case) or
// a state name of the built-in state table (any case, as stateCodeOfName matches
// it, inner runs of spaces read as one). Returns true with code (2 bytes, no
// terminator) set to the upper-case code, or false with code untouched.
// REQUIRES: text is zero-terminated.
bool readStateText(const char* text, char code[2]);

// A city text as the index creator normalizes city names before it codes
// them (normalizeName), replacing out. Raises std::bad_alloc when memory runs
// out; out keeps its capacity from call to call. REQUIRES: text is
// zero-terminated.
void readCityText(const char* text, std::string& out);

}  // namespace qvx::internal

#endif  // QVX_QUERY_LOOKUP_TEXTS_H
