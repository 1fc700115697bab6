/*
 * Picks one answer through a chain of cases: preflight, malformed target, matched route, wrong
 * method, unknown path. CORS headers and the HEAD trimming follow the chain, so errors get them as
 * well as route answers. The function keeps no state of its own between calls.
 */
#include "serve/dispatch.h"

#include <algorithm>

#include "serve/routes.h"

namespace qvxtool {

HttpResponse dispatch(const HttpRequest& request, IndexHolder& indexes,
                      const std::vector<std::string>& cors) {
  const auto origin = request.headers.find("origin");
  const bool allowed = origin != request.headers.end() &&
                       std::find(cors.begin(), cors.end(), origin->second) != cors.end();
  HttpResponse response;
  std::map<std::string, std::string> values;
  bool wrongMethod = false;
  // OPTIONS without an allowed origin falls through and is looked up like any other method.
  if (request.method == "OPTIONS" && allowed) {
    response = {204,
                "text/plain",
                "",
                {{"Access-Control-Allow-Methods", "GET, POST"},
                 {"Access-Control-Allow-Headers", "Content-Type"},
                 {"Access-Control-Max-Age", "600"}},
                {},
                {}};
  } else if (request.path.empty() || request.path.front() != '/') {
    // "*", "v1/states" or a full URL: no route is named that way.
    response = jsonError(400, "the request target must be a path that starts with /");
  } else if (const Route* route = findRoute(request.method, request.path, values, wrongMethod)) {
    RouteContext context{request, std::move(values), indexes};
    response = route->handler(context);
  } else if (wrongMethod) {
    response = jsonError(405, "method " + request.method + " is not allowed here");
  } else {
    response = jsonError(404, "no such resource");
  }
  if (allowed) {
    // The header echoes the caller's own origin, so Vary tells caches not to reuse the answer for
    // another one.
    response.headers.emplace_back("Access-Control-Allow-Origin", origin->second);
    response.headers.emplace_back("Vary", "Origin");
  }
  if (request.method == "HEAD") {
    // An answer's bytes can sit in body and also come from stream, so both are dropped.
    response.body.clear();
    response.stream.reset();
  }
  return response;
}

}  // namespace qvxtool
