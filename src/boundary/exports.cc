// The two exported entry points. They only translate: every failure beneath
// them comes back as a result code, the host's variable is written only on
// 0, and on any other result nothing stays allocated or open.
#include <cstdint>
#include <memory>
#include <new>

#include "boundary/converter.h"
#include "boundary/failure_mapper.h"
#include "boundary/index_creator.h"
#include "boundary/path_check.h"
#include "boundary/translate_failure.h"
#include "common/failure.h"
#include "qvxconv.h"

using qvx::internal::FailureKind;
using qvx::internal::FailureMapper;
using qvx::internal::translateFailures;

extern "C" QVX_EXPORT std::int32_t OpenQVXConverter(const char* path,
                                                    qvx::Converter** out) noexcept {
  FailureMapper mapper;
  std::unique_ptr<qvx::internal::Converter> converter;
  const std::int32_t code = translateFailures(
      [&]() -> std::int32_t {
        qvx::internal::checkReadablePath(path);
        if (out == nullptr) return qvx::ResultUserError;
        converter.reset(new qvx::internal::Converter());
        return converter->open(path);
      },
      [&](FailureKind kind) { return mapper.codeOf(kind); });
  // On any other code the converter (if built) dies here and closes its file.
  if (code != qvx::ResultOk) return code;
  *out = converter.release();
  return qvx::ResultOk;
}

extern "C" QVX_EXPORT std::int32_t OpenQVXIDXCreator(qvx::IndexCreator** out) noexcept {
  FailureMapper mapper;
  if (out == nullptr) return qvx::ResultUserError;
  qvx::IndexCreator* creator = nullptr;
  const std::int32_t code = translateFailures(
      [&]() -> std::int32_t {
        creator = new (std::nothrow) qvx::internal::IndexCreator();
        if (creator == nullptr) throw qvx::internal::MemoryError();
        return qvx::ResultOk;
      },
      [&](FailureKind kind) { return mapper.codeOf(kind); });
  if (code == qvx::ResultOk) *out = creator;
  return code;
}
