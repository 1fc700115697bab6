// http_types.h: one request and one response as the routes see them,
// independent of the HTTP library underneath (http_server.h).
#ifndef QVX_TOOL_SERVE_HTTP_TYPES_H
#define QVX_TOOL_SERVE_HTTP_TYPES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

// The rest of a body made while it is sent, part by part, so that a long
// answer is never whole in memory. Read by one thread at a time.
class BodySource {
 public:
  enum class Step {
    more,    // read again
    end,     // the body is complete
    failed,  // cut the answer short: the client sees it end without its last chunk
  };
  virtual ~BodySource() = default;
  // Appends about `want` more bytes (at least one unless the step is not more).
  virtual Step read(std::string& out, std::size_t want) = 0;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beyond Content-Type
  // When set, the body goes on with what stream makes after `body`.
  std::shared_ptr<BodySource> stream;
  // For a streamed body: called once, when its last byte is sent or the
  // answer ends early (whole false), with the body's bytes sent. Must not
  // throw.
  std::function<void(std::uint64_t bodyBytes, bool whole)> onStreamEnd;
};

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_HTTP_TYPES_H
