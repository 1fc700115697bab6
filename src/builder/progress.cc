/*
 * Keeps the record in a function-local static, constructed once by the first call.
 */
#include "builder/progress.h"

namespace qvx::internal {

SharedProgress& SharedProgress::instance() {
  static SharedProgress shared;
  return shared;
}

}  // namespace qvx::internal
