// The one place where failures stop: every entry point runs its body through
// translateFailures, which catches every failure kind, std::bad_alloc and
// anything else, and returns the code that codeOf gives for it.
//
//   return translateFailures([&] { return doTheWork(); },
//                            [&](FailureKind k) { return mapper.codeOf(k); });
//
// onFailure, when given, runs before the code is returned (to abort a stream,
// say); it must not throw.
#ifndef QVX_BOUNDARY_TRANSLATE_FAILURE_H
#define QVX_BOUNDARY_TRANSLATE_FAILURE_H

#include <cstdint>
#include <new>

#include "boundary/failure_mapper.h"
#include "common/failure.h"

namespace qvx::internal {

template <typename Body, typename CodeOf>
std::int32_t translateFailures(Body&& body, CodeOf&& codeOf) noexcept {
  FailureKind kind;
  try {
    return body();
  } catch (const std::bad_alloc&) {  // MemoryError included
    kind = FailureKind::Memory;
  } catch (const NotSupportedError&) {
    kind = FailureKind::NotSupported;
  } catch (const FormatError&) {
    kind = FailureKind::Format;
  } catch (const FileError&) {
    kind = FailureKind::File;
  } catch (const ResourceError&) {
    kind = FailureKind::Resource;
  } catch (const UserError&) {
    kind = FailureKind::User;
  } catch (...) {
    kind = FailureKind::Other;
  }
  return codeOf(kind);
}

template <typename Body, typename CodeOf, typename OnFailure>
std::int32_t translateFailures(Body&& body, CodeOf&& codeOf, OnFailure&& onFailure) noexcept {
  bool failed = true;
  const std::int32_t code = translateFailures(
      [&] {
        const std::int32_t result = body();
        failed = false;
        return result;
      },
      codeOf);
  if (failed) onFailure();
  return code;
}

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_TRANSLATE_FAILURE_H
