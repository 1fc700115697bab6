// http_types.h: one request and one response as the routes see them,
// independent of the HTTP library underneath (http_server.h).
#ifndef QVX_TOOL_SERVE_HTTP_TYPES_H
#define QVX_TOOL_SERVE_HTTP_TYPES_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvxtool {

struct HttpRequest {
  std::string method;                          // "GET", "POST", ...
  std::string path;                            // unescaped, without the query
  std::map<std::string, std::string> query;    // unescaped arguments; the last of a name wins
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // The argument `name`, or empty.
  std::string argument(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
  }
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beyond Content-Type
};

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_HTTP_TYPES_H
