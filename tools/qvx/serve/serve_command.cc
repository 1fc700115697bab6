/*
 * Runs the web service from start-up to shutdown. runServe checks the options, opens the index and
 * the log, installs the signal handlers and starts the server with a handler that dispatches and
 * logs each request. The calling thread then polls two flags set by the signal handlers, reloading
 * the index or leaving the loop. The holder and the log are shared between that handler and
 * runServe, so both are created before the server and outlive its stop.
 */
#include "serve/serve_command.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "exit_status.h"
#include "host/info/index_locator.h"
#include "serve/dispatch.h"
#include "serve/http_server.h"
#include "serve/index_holder.h"
#include "serve/routes.h"

namespace qvxtool {
namespace {

// Signal handlers may do very little, so they only set these flags; the loop in runServe does the
// work. volatile sig_atomic_t is the type a handler may write while other code reads it.
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t reloadSignal = 0;

extern "C" void onStop(int) { stopSignal = 1; }
extern "C" void onReload(int) { reloadSignal = 1; }

// A path is the client's bytes, unescaped: spaces, control bytes and '%'
// are written escaped again (%20, %0A, %25), so that a request can neither
// forge a line of its own nor shift the fields after the path.
std::string loggedPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string logged;
  logged.reserve(path.size());
  for (const char c : path) {
    // Where char is signed, a byte such as 0xC3 would be negative and spoil the comparison and the
    // kHex index. Bytes from 0x80 up are written unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte != 0x7f && c != '%') {
      logged.push_back(c);
    } else {
      // A line feed, 0x0A, becomes '%', kHex[0] and kHex[10]: "%0A".
      logged.push_back('%');
      logged.push_back(kHex[byte >> 4]);
      logged.push_back(kHex[byte & 0xf]);
    }
  }
  return logged;
}

// One line per request, written whole under a lock.
class AccessLog {
 public:
  explicit AccessLog(std::FILE* out) : out_(out) {}
  bool enabled() const { return out_ != nullptr; }

  // One line: time, method, path, status, body bytes, milliseconds taken;
  // "cut" after an answer that ended before its last byte.
  void write(const std::string& method, const std::string& requestPath, int status,
             std::uint64_t bodyBytes, double millis, bool whole = true) {
    if (out_ == nullptr) return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const std::string path = loggedPath(requestPath);
    // Time and path are formatted before the lock to keep it short, so lines of concurrent
    // requests may stand slightly out of time order.
    std::lock_guard lock(mutex_);
    std::fprintf(out_, "%s %s %s %d %llu %.3fms%s\n", stamp, method.c_str(), path.c_str(), status,
                 static_cast<unsigned long long>(bodyBytes), millis, whole ? "" : " cut");
    std::fflush(out_);
  }

 private:
  std::FILE* out_;
  std::mutex mutex_;
};

double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Splits at the last colon, so a host may contain colons itself: "::1:8080" gives "::1" and 8080.
// The limit of five digits keeps stoul from overflowing. host may already be set when the result
// is false.
bool splitListen(const std::string& listen, std::string& host, unsigned& port) {
  const std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos) return false;
  host = listen.substr(0, colon);
  const std::string digits = listen.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  port = static_cast<unsigned>(std::stoul(digits));
  return true;
}

}  // namespace

int runServe(const QueryOptions& queryOptions, const ServeOptions& options) {
  std::string host;
  unsigned port = 0;
  if (!splitListen(options.listen, host, port)) {
    std::fprintf(stderr, "qvx: --listen takes HOST:PORT, e.g. 127.0.0.1:8080\n");
    return kExitUsage;
  }
  const qvxhost::IndexLocation location = qvxhost::locateIndex(queryOptions.indexOption);
  if (location.path.empty()) {
    std::fprintf(stderr, "qvx: no index file: give --index PATH or set QVX_INDEX\n");
    return kExitUsage;
  }
  // At least one, as ServedIndex::open requires. The same number sizes the converter slots and the
  // server's threads, so raising only the latter would leave requests waiting for a lease.
  const unsigned threads = std::clamp(options.threads, 1u, 256u);
  std::string error;
  std::shared_ptr<ServedIndex> first = ServedIndex::open(location.path, threads, error);
  if (!first) {
    std::fprintf(stderr, "qvx: cannot open index %s: %s\n", location.path.c_str(), error.c_str());
    return kExitUsage;
  }
  IndexHolder indexes(location.path, threads, first);
  // Leaves the holder with the only lasting reference. Kept here, the first index would stay in
  // memory until shutdown even after a replacement.
  first.reset();

  std::FILE* logFile = nullptr;
  if (!options.accessLog.empty()) {
    logFile = std::fopen(options.accessLog.c_str(), "a");
    if (logFile == nullptr) {
      std::fprintf(stderr, "qvx: cannot open the access log %s\n", options.accessLog.c_str());
      return kExitUsage;
    }
  }
  AccessLog log(logFile);

  std::signal(SIGINT, onStop);
  std::signal(SIGTERM, onStop);
  std::signal(SIGHUP, onReload);
  // Writing to a connection the client has closed would otherwise end the whole process; now the
  // write fails with an error instead.
  std::signal(SIGPIPE, SIG_IGN);

  HttpLimits limits;
  limits.threads = threads;
  limits.bodyBytes = options.maxBody;
  HttpServer server;
  // An answer with a whole body is logged here, before it is sent, so its time covers only the
  // making. For a streamed one the callback copies method, path and status, since it runs after
  // this function has returned.
  const auto handler = [&](const HttpRequest& request) {
    const auto start = std::chrono::steady_clock::now();
    HttpResponse response = dispatch(request, indexes, options.cors);
    if (!response.stream) {
      log.write(request.method, request.path, response.status, response.body.size(),
                millisSince(start));
    } else if (log.enabled()) {
      // A streamed answer is logged when its last byte is sent.
      response.onStreamEnd = [&log, method = request.method, path = request.path,
                              status = response.status, start](std::uint64_t bytes, bool whole) {
        log.write(method, path, status, bytes, millisSince(start), whole);
      };
    }
    return response;
  };
  if (!server.start(host, port, limits, handler, error)) {
    std::fprintf(stderr, "qvx: %s\n", error.c_str());
    if (logFile != nullptr) std::fclose(logFile);
    return kExitUsage;
  }
  // Prints server.port(), not port, because with port 0 the number is known only after the start.
  std::printf("qvx: serving %s on http://%s:%u/ (data of %s)\n", location.path.c_str(),
              host.c_str(), server.port(), indexes.current()->dataDate().c_str());
  std::fflush(stdout);

  // Signals are noticed within about 100 ms, or after a reload already under way. A SIGHUP skips
  // the one-second spacing and forces the reopening even of an unchanged file. The steady clock
  // keeps the spacing right when the system time is changed.
  auto lastLook = std::chrono::steady_clock::now();
  while (stopSignal == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool forced = reloadSignal != 0;
    reloadSignal = 0;
    const auto now = std::chrono::steady_clock::now();
    // The file's identity is looked at no more than once a second.
    if (!forced && now - lastLook < std::chrono::seconds(1)) continue;
    lastLook = now;
    const std::string line = indexes.reloadIfReplaced(forced);
    if (!line.empty()) {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    }
  }
  std::fprintf(stderr, "qvx: stopping after the requests in flight\n");
  // Must come before fclose: requests in flight still write to the log.
  server.stop();
  if (logFile != nullptr) std::fclose(logFile);
  return kExitOk;
}

}  // namespace qvxtool
