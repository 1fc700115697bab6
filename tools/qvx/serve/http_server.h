// http_server.h: a thin C++ wrapper of libmicrohttpd: a pool of threads, each
// serving its connections one request at a time, with the limits that keep a
// loopback or a public service safe by default.
//
// The handler is called once per complete request, from a pool thread, and
// must be safe to call from all of them at once. Requests whose line,
// headers or body pass the limits never reach it: this wrapper answers 414
// (line), 431 (headers) or 413 (body), each with a JSON error body. The
// library reads a request's head into a per-connection pool of
// kHeadPoolFactor times headerBytes, so that heads up to that size reach
// this wrapper's own check; only a head past the pool is answered by the
// library itself (same status, its own body).
#ifndef QVX_TOOL_SERVE_HTTP_SERVER_H
#define QVX_TOOL_SERVE_HTTP_SERVER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "serve/http_types.h"

struct MHD_Daemon;

namespace qvxtool {

inline constexpr std::size_t kHeadPoolFactor = 8;

struct HttpLimits {
  unsigned threads = 4;                   // pool threads
  unsigned connections = 1024;            // open connections at once
  unsigned idleSeconds = 15;              // a connection silent this long is closed
  std::size_t headerBytes = 16 * 1024;    // request line, and line with headers
  std::uint64_t bodyBytes = 64ull << 20;  // request body
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

class HttpServer {
 public:
  HttpServer() = default;
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on host:port (an IPv4 address; port 0 picks a free one).
  // Returns false with error set when the socket cannot be had.
  // REQUIRES: not started before; handler outlives the server.
  bool start(const std::string& host, unsigned port, const HttpLimits& limits, HttpHandler handler,
             std::string& error);

  // The port bound, once started.
  unsigned port() const { return port_; }

  // Stops accepting, waits until the requests in flight are answered, the
  // last byte of a streamed answer sent (at most graceSeconds), then closes
  // every connection.
  void stop(unsigned graceSeconds = 10);

  // Requests being handled or streaming their answer at this moment.
  int inFlight() const { return inFlight_.load(); }

  // Called by the library's callbacks (http_server.cc); not for other callers.
  struct Callbacks;

 private:
  MHD_Daemon* daemon_ = nullptr;
  HttpHandler handler_;
  HttpLimits limits_;
  unsigned port_ = 0;
  std::atomic<int> inFlight_{0};
};

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_HTTP_SERVER_H
