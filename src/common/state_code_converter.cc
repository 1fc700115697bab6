/*
 * Moves codes and names between callers' buffers and the constant state table; the two lookups
 * write out only after a match.
 */
#include "common/state_code_converter.h"

#include <cstring>

#include "common/ascii.h"
#include "common/state_table.h"

namespace qvx::internal {

int StateCodeConverter::codeFromName(const char* name, char* out) const {
  const char* code = nullptr;
  if (!stateCodeOfName(name, code)) return 0;
  return normalizeCode(code, out);
}

int StateCodeConverter::normalizeCode(const char* in, char* out) const {
  // The local copy lets in and out be the same buffer, and its zero byte stops the loop.
  char text[3] = {in[0], in[1], '\0'};
  for (char* c = text; *c != '\0'; ++c) {
    *c = upperAscii(*c);
  }
  out[0] = text[0];
  out[1] = text[1];
  return 1;
}

int StateCodeConverter::nameFromCode(const char* code, char* out) const {
  char text[3];
  // The table search reads up to a terminator, which the two-byte code lacks.
  codeText(code, text);
  const char* name = nullptr;
  if (!stateNameOfCode(text, name)) return 0;
  std::memcpy(out, name, std::strlen(name) + 1);
  return 1;
}

int StateCodeConverter::codeText(const char* code, char* out) const {
  out[0] = code[0];
  out[1] = code[1];
  out[2] = '\0';
  return 1;
}

}  // namespace qvx::internal
