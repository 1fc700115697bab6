#include "serve/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "serve/request_target.h"

namespace qvxtool {
namespace {

// What one request gathers between the library's calls.
struct PendingRequest {
  std::string target;  // the request line's target, as sent
  HttpRequest request;
  bool tooLarge = false;
  bool answered = false;  // the 413 went out before the body
};

MHD_Result collectHeader(void* into, MHD_ValueKind, const char* key, const char* value) {
  if (key == nullptr) return MHD_YES;
  std::string name = key;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  (*static_cast<std::map<std::string, std::string>*>(into))[name] = value ? value : "";
  return MHD_YES;
}

// A body whose rest a BodySource makes as the library asks for it. Its
// request counts as in flight until the library lets go of it.
struct StreamedBody {
  StreamedBody(const HttpResponse& answer, std::atomic<int>& inFlight)
      : source(answer.stream), part(answer.body), onEnd(answer.onStreamEnd), inFlight(inFlight) {}
  StreamedBody(const StreamedBody&) = delete;
  StreamedBody& operator=(const StreamedBody&) = delete;
  ~StreamedBody() {
    try {
      if (onEnd) onEnd(bodyBytes, done && !failed && sent == part.size());
    } catch (...) {
      // A report that failed to be made is not the answer's fault.
    }
    --inFlight;
  }

  std::shared_ptr<BodySource> source;
  std::string part;  // made, not yet handed over; starts as the response's body
  std::size_t sent = 0;
  std::uint64_t bodyBytes = 0;  // handed over in all
  bool done = false;
  bool failed = false;
  int socket = -1;  // the connection's, to cut the answer short at once
  std::function<void(std::uint64_t, bool)> onEnd;
  std::atomic<int>& inFlight;
};

ssize_t readStreamedBody(void* cls, std::uint64_t, char* out, std::size_t max) {
  auto& body = *static_cast<StreamedBody*>(cls);
  while (body.sent == body.part.size()) {
    if (body.done && body.failed) {
      // The library would notice the end only at the connection's next
      // event; a shut socket is one, so the client learns of it now.
      if (body.socket >= 0) ::shutdown(body.socket, SHUT_RDWR);
      return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    if (body.done) return MHD_CONTENT_READER_END_OF_STREAM;
    body.part.clear();
    body.sent = 0;
    BodySource::Step step = BodySource::Step::failed;
    try {
      step = body.source->read(body.part, max);
    } catch (const std::exception&) {
    }
    body.done = step != BodySource::Step::more;
    body.failed = step == BodySource::Step::failed;
  }
  const std::size_t n = std::min(max, body.part.size() - body.sent);
  std::memcpy(out, body.part.data() + body.sent, n);
  body.sent += n;
  body.bodyBytes += n;
  return static_cast<ssize_t>(n);
}

void freeStreamedBody(void* cls) { delete static_cast<StreamedBody*>(cls); }

// A streamed answer takes a count in inFlight, given back when the library
// frees its body.
MHD_Response* makeResponse(MHD_Connection* connection, const HttpResponse& answer,
                           std::atomic<int>& inFlight) {
  if (!answer.stream)
    return MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  ++inFlight;
  auto* body = new StreamedBody(answer, inFlight);
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (info != nullptr) body->socket = info->connect_fd;
  MHD_Response* response = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, 64 * 1024, readStreamedBody, body, freeStreamedBody);
  if (response == nullptr) delete body;
  return response;
}

MHD_Result send(MHD_Connection* connection, const HttpResponse& answer,
                std::atomic<int>& inFlight) {
  MHD_Response* response = makeResponse(connection, answer, inFlight);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  for (const auto& [name, value] : answer.headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
  MHD_destroy_response(response);
  return queued;
}

// Adds the bytes of one header or query argument (name, value, separators).
MHD_Result countBytes(void* total, MHD_ValueKind, const char* key, const char* value) {
  *static_cast<std::size_t*>(total) +=
      (key ? std::strlen(key) : 0) + (value ? std::strlen(value) : 0) + 4;
  return MHD_YES;
}

// The 414 or 431 answer for a head past limit bytes; null status when it fits.
HttpResponse headLimitResponse(MHD_Connection* connection, const std::string& target,
                               const char* method, std::size_t limit) {
  const std::size_t line = target.size() + std::strlen(method) + 10;
  if (line > limit)
    return {414,
            "application/json",
            R"({"error":"the request line is longer than )" + std::to_string(limit) + R"( bytes"})",
            {},
            {},
            {}};
  std::size_t head = line;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, countBytes, &head);
  if (head > limit)
    return {431,
            "application/json",
            R"({"error":"the request line and headers are longer than )" + std::to_string(limit) +
                R"( bytes"})",
            {},
            {},
            {}};
  return {0, "", "", {}, {}, {}};
}

HttpResponse tooLargeResponse(std::uint64_t limit) {
  return {413,
          "application/json",
          R"({"error":"the request body is larger than )" + std::to_string(limit) + R"( bytes"})",
          {},
          {},
          {}};
}

}  // namespace

struct HttpServer::Callbacks {
  // Called with the target as sent, before the library reads it; what it
  // returns is the request's state for onRequest. The service reads the
  // target itself (request_target.h), as the request fuzzer does.
  static void* onTarget(void*, const char* target, MHD_Connection*) {
    auto* pending = new PendingRequest;
    pending->target = target != nullptr ? target : "";
    return pending;
  }

  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char*,
                              const char* method, const char*, const char* upload,
                              std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<HttpServer*>(self);
    auto* pending = static_cast<PendingRequest*>(*state);
    if (pending == nullptr) return MHD_NO;  // onTarget runs first for every request
    if (pending->request.method.empty()) {
      pending->request.method = method;
      readRequestTarget(pending->target, pending->request);
      const HttpResponse tooLong =
          headLimitResponse(connection, pending->target, method, server.limits_.headerBytes);
      if (tooLong.status != 0) {
        pending->answered = true;
        return send(connection, tooLong, server.inFlight_);
      }
      MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader,
                                &pending->request.headers);
      const auto length = pending->request.headers.find("content-length");
      if (length != pending->request.headers.end() &&
          std::strtoull(length->second.c_str(), nullptr, 10) > server.limits_.bodyBytes) {
        // Answered before the body is read; the library then closes the connection.
        pending->tooLarge = true;
        pending->answered = true;
        return send(connection, tooLargeResponse(server.limits_.bodyBytes), server.inFlight_);
      }
      return MHD_YES;
    }
    if (pending->answered) {
      *uploadSize = 0;
      return MHD_YES;
    }
    if (*uploadSize != 0) {
      if (!pending->tooLarge &&
          pending->request.body.size() + *uploadSize <= server.limits_.bodyBytes)
        pending->request.body.append(upload, *uploadSize);
      else
        pending->tooLarge = true;  // no length given: the rest is read and dropped
      *uploadSize = 0;
      return MHD_YES;
    }
    if (pending->tooLarge)
      return send(connection, tooLargeResponse(server.limits_.bodyBytes), server.inFlight_);
    ++server.inFlight_;
    HttpResponse response;
    try {
      response = server.handler_(pending->request);
    } catch (const std::exception&) {
      // No detail leaves the process: the reason may name paths or internals.
      response = {500, "application/json", R"({"error":"internal error"})", {}, {}, {}};
    }
    const MHD_Result queued = send(connection, response, server.inFlight_);
    --server.inFlight_;
    return queued;
  }

  static void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<PendingRequest*>(*state);
    *state = nullptr;
  }
};

HttpServer::~HttpServer() { stop(0); }

bool HttpServer::start(const std::string& host, unsigned port, const HttpLimits& limits,
                       HttpHandler handler, std::string& error) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (port > 65535 || ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    error = "not an IPv4 address and port: " + host + ":" + std::to_string(port);
    return false;
  }
  handler_ = std::move(handler);
  limits_ = limits;
  daemon_ = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_TURBO, 0, nullptr, nullptr,
      &Callbacks::onRequest, this, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_THREAD_POOL_SIZE,
      limits.threads, MHD_OPTION_CONNECTION_LIMIT, limits.connections,
      MHD_OPTION_CONNECTION_TIMEOUT, limits.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      limits.headerBytes * kHeadPoolFactor, MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::onCompleted,
      nullptr, MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::onTarget, nullptr,
      MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    error = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info != nullptr ? info->port : port;
  return true;
}

void HttpServer::stop(unsigned graceSeconds) {
  if (daemon_ == nullptr) return;
  MHD_quiesce_daemon(daemon_);  // no new connections
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
  while (inFlight_.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

}  // namespace qvxtool
