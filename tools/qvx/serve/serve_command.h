// serve_command.h: `qvx serve`, the web service: the lookups and the list
// check of the tool over HTTP, with JSON answers equal to `qvx --json`.
#ifndef QVX_TOOL_SERVE_SERVE_COMMAND_H
#define QVX_TOOL_SERVE_SERVE_COMMAND_H

#include <cstdint>
#include <string>
#include <vector>

#include "query/query_session.h"

namespace qvxtool {

struct ServeOptions {
  std::string listen = "127.0.0.1:8080";  // --listen HOST:PORT; port 0 picks a free one
  unsigned threads = 4;                   // --threads
  std::vector<std::string> cors;          // --cors ORIGIN (repeatable)
  std::string accessLog;                  // --access-log FILE
  std::uint64_t maxBody = 64ull << 20;    // --max-body bytes
};

// Serves until SIGINT or SIGTERM; SIGHUP (or a replaced index file) opens
// the index again. Returns the exit status.
int runServe(const QueryOptions& queryOptions, const ServeOptions& options);

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_SERVE_COMMAND_H
