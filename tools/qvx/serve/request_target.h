// request_target.h: the target of a request line ("/v1/cities?name=a+b&state=CA")
// read into a request's path and query arguments, as the service reads every
// request. The path is percent-decoded; an argument's name and value are
// percent-decoded with '+' read as a space; an argument without '=' has an
// empty value and the last of a name wins. A '%' not followed by two hex
// digits stays as it is. Any bytes are accepted: what they mean is the
// routes' to judge.
#ifndef QVX_TOOL_SERVE_REQUEST_TARGET_H
#define QVX_TOOL_SERVE_REQUEST_TARGET_H

#include <string>
#include <string_view>

#include "serve/http_types.h"

namespace qvxtool {

// Sets request.path and request.query from target.
void readRequestTarget(std::string_view target, HttpRequest& request);

// text with each %XX replaced by its byte, and '+' by a space when plusIsSpace.
std::string percentDecoded(std::string_view text, bool plusIsSpace);

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_REQUEST_TARGET_H
