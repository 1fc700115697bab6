/*
 * Maps each failure kind to its result code. Other leaves the switch and shares the final return
 * with any value outside the enum, so codeOf has an answer for every input.
 */
#include "boundary/failure_mapper.h"

#include "qvxconv.h"

namespace qvx::internal {

std::int32_t FailureMapper::codeOf(FailureKind kind) const {
  switch (kind) {
    case FailureKind::Memory:
      return ResultMemoryError;
    case FailureKind::NotSupported:
      return ResultNotSupported;
    case FailureKind::Format:
      return ResultFormatError;
    case FailureKind::File:
      return ResultFileError;
    case FailureKind::Resource:
      return ResultResourceError;
    case FailureKind::User:
      return ResultUserError;
    case FailureKind::Other:
      break;
  }
  return ResultUnknownFailure;
}

}  // namespace qvx::internal
