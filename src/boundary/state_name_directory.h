// StateNameDirectory: the converter's view of the built-in StateTable of 62
// state names and codes. It consults only the built-in table, never the
// index file, and holds no data. Texts handed out are constants of the
// library, valid for as long as it is loaded.
#ifndef QVX_BOUNDARY_STATE_NAME_DIRECTORY_H
#define QVX_BOUNDARY_STATE_NAME_DIRECTORY_H

#include "qvxconv.h"

namespace qvx::internal {

class StateNameDirectory final : public qvx::StateNameDirectory {
 public:
  ~StateNameDirectory() override = default;
  // 1 and *code set when name is a table name (any letter case), else 0.
  // A null name or a null code gives 0 and writes nothing.
  int CodeOfName(const char* name, const char** code) noexcept override;
  // 1 and *name set when code is a table code (any letter case), else 0.
  // A null code or a null name gives 0 and writes nothing.
  int NameOfCode(const char* code, const char** name) noexcept override;
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_STATE_NAME_DIRECTORY_H
