// StateCodeConverter: normalizes two-letter state codes and translates
// between codes and the names of the StateTable.
//
// A code is passed in and out as two bytes without a terminator unless said
// otherwise. The object holds no data; any thread may use it.
#ifndef QVX_COMMON_STATE_CODE_CONVERTER_H
#define QVX_COMMON_STATE_CODE_CONVERTER_H

namespace qvx::internal {

class StateCodeConverter {
 public:
  ~StateCodeConverter() = default;

  // The code of a table name (any letter case), upper-cased into out (2
  // bytes). Returns 1, or 0 with out untouched when the name is unknown.
  // REQUIRES: name is zero-terminated.
  int codeFromName(const char* name, char* out) const;

  // Upper-cases the ASCII letters a to z of the two bytes at in into out;
  // a zero byte ends the conversion (what follows it is copied as it is).
  // Any two bytes are accepted. in and out may be the same. Returns 1.
  int normalizeCode(const char* in, char* out) const;

  // The table name of code (any letter case) with its terminator, into out.
  // Returns 1, or 0 with out untouched when the code is unknown.
  // REQUIRES: out holds kStateNameBufferSize (46) bytes.
  int nameFromCode(const char* code, char* out) const;

  // The two bytes of code followed by a zero byte, into out (3 bytes).
  // Returns 1.
  int codeText(const char* code, char* out) const;
};

}  // namespace qvx::internal

#endif  // QVX_COMMON_STATE_CODE_CONVERTER_H
