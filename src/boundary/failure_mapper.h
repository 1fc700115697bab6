// FailureMapper: the one mapping from failure kind to boundary result code.
#ifndef QVX_BOUNDARY_FAILURE_MAPPER_H
#define QVX_BOUNDARY_FAILURE_MAPPER_H

#include <cstdint>

namespace qvx::internal {

// What a caught failure was. Other covers std exceptions and anything else.
enum class FailureKind { Memory, NotSupported, Format, File, Resource, User, Other };

class FailureMapper {
 public:
  // -2, -7, -3, -4, -5, -6 for the failure kinds, -1 for anything else.
  std::int32_t codeOf(FailureKind kind) const;
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_FAILURE_MAPPER_H
