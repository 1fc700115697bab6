/*
 * Answers state name and code lookups from the built-in table, turning its true or false into 1 or
 * 0.
 */
#include "boundary/state_name_directory.h"

#include "common/state_table.h"

namespace qvx::internal {

int StateNameDirectory::CodeOfName(const char* name, const char** code) noexcept {
  if (name == nullptr || code == nullptr) return 0;
  // A local takes the result, so a failed lookup leaves the caller's pointer untouched.
  const char* found = nullptr;
  if (!qvx::internal::stateCodeOfName(name, found)) return 0;
  *code = found;
  return 1;
}

int StateNameDirectory::NameOfCode(const char* code, const char** name) noexcept {
  if (code == nullptr || name == nullptr) return 0;
  const char* found = nullptr;
  if (!qvx::internal::stateNameOfCode(code, found)) return 0;
  *name = found;
  return 1;
}

}  // namespace qvx::internal
