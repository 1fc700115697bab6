/*
 * Checks the host's pointers, then runs the index build inside a failure boundary that has its
 * own, shorter code table.
 */
#include "boundary/index_creator.h"

#include "boundary/failure_mapper.h"
#include "boundary/translate_failure.h"
#include "builder/index_run.h"

namespace qvx::internal {
namespace {

// The run's own codes; they differ from the converter's table.
std::int32_t createCodeOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::Memory:
      return CreateMemoryError;
    case FailureKind::File:
      return CreateFileError;
    // Format, resource and the remaining kinds all end as the general failure.
    default:
      return CreateFailed;
  }
}

}  // namespace

std::int32_t IndexCreator::CreateIndex(DataSource* source, const DataDate* date, const char* path,
                                       CancelFlag* cancel, ProgressSink* progress) noexcept {
  // cancel and progress are not checked here; they go to the build as pointers, null or not.
  if (source == nullptr || date == nullptr || path == nullptr) return CreateFailed;
  return translateFailures(
      [&] { return runIndexBuild(opener_, *source, *date, path, cancel, progress); }, createCodeOf);
}

}  // namespace qvx::internal
