// The two exported entry points. Placeholder until the converter and the
// index creator are wired in.
#include "qvxconv.h"

extern "C" QVX_EXPORT std::int32_t OpenQVXConverter(const char*, qvx::Converter**) {
  return qvx::ResultNotSupported;
}

extern "C" QVX_EXPORT std::int32_t OpenQVXIDXCreator(qvx::IndexCreator**) {
  return qvx::ResultNotSupported;
}
