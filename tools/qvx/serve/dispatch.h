// dispatch.h: the answer to one request, from the routes table (routes.h):
// what the HTTP server calls for every request that passed its limits, and
// what the request fuzzer calls without a socket.
#ifndef QVX_TOOL_SERVE_DISPATCH_H
#define QVX_TOOL_SERVE_DISPATCH_H

#include <string>
#include <vector>

#include "serve/http_types.h"
#include "serve/index_holder.h"

namespace qvxtool {

// The route's answer, with CORS headers when the request's Origin is one of
// cors; 404 or 405 (JSON errors) when no route takes it, 204 for a CORS
// preflight of an allowed origin. A HEAD request gets the GET answer without
// its body. Safe to call from many threads at once.
HttpResponse dispatch(const HttpRequest& request, IndexHolder& indexes,
                      const std::vector<std::string>& cors);

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_DISPATCH_H
