// http_library.cc: the HTTP library under `qvx serve` (http_server.cc),
// loaded when the first server starts instead of when qvx starts.
//
// Linked as usual, the library and what it pulls in (TLS, its crypto,
// p11-kit) are mapped and relocated and their initialisers run at every
// start of qvx: about 220 page faults and 2 to 7 ms of processor time on top
// of every one-shot `qvx zip 90210`, `qvx build` or `qvx check`, which never
// serve. The functions below carry the library's names and signatures (its
// header, included here, holds them to those), so the server calls them as
// it would call the library, and each forwards to the library's own.
#include <dlfcn.h>
#include <microhttpd.h>

#include <cstdarg>
#include <cstdio>

#ifndef QVX_MICROHTTPD_SONAME
#error "QVX_MICROHTTPD_SONAME names the library's file, as the build found it"
#endif

namespace {

struct HttpLibrary {
  bool loaded = false;
  decltype(&MHD_start_daemon_va) startDaemonVa = nullptr;
  decltype(&MHD_get_daemon_info) getDaemonInfo = nullptr;
  decltype(&MHD_quiesce_daemon) quiesceDaemon = nullptr;
  decltype(&MHD_stop_daemon) stopDaemon = nullptr;
  decltype(&MHD_get_connection_values) getConnectionValues = nullptr;
  decltype(&MHD_create_response_from_buffer) createResponseFromBuffer = nullptr;
  decltype(&MHD_add_response_header) addResponseHeader = nullptr;
  decltype(&MHD_queue_response) queueResponse = nullptr;
  decltype(&MHD_destroy_response) destroyResponse = nullptr;
  decltype(&MHD_create_response_from_callback) createResponseFromCallback = nullptr;
  decltype(&MHD_get_connection_info) getConnectionInfo = nullptr;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& to) {
  to = reinterpret_cast<Function>(::dlsym(handle, name));
  return to != nullptr;
}

HttpLibrary load() {
  HttpLibrary library;
  // Kept open for the rest of the process: its threads may outlive a server.
  void* handle = ::dlopen(QVX_MICROHTTPD_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "qvx: cannot load the HTTP library: %s\n", ::dlerror());
    return library;
  }
  library.loaded =
      resolve(handle, "MHD_start_daemon_va", library.startDaemonVa) &&
      resolve(handle, "MHD_get_daemon_info", library.getDaemonInfo) &&
      resolve(handle, "MHD_quiesce_daemon", library.quiesceDaemon) &&
      resolve(handle, "MHD_stop_daemon", library.stopDaemon) &&
      resolve(handle, "MHD_get_connection_values", library.getConnectionValues) &&
      resolve(handle, "MHD_create_response_from_buffer", library.createResponseFromBuffer) &&
      resolve(handle, "MHD_add_response_header", library.addResponseHeader) &&
      resolve(handle, "MHD_queue_response", library.queueResponse) &&
      resolve(handle, "MHD_destroy_response", library.destroyResponse) &&
      resolve(handle, "MHD_create_response_from_callback", library.createResponseFromCallback) &&
      resolve(handle, "MHD_get_connection_info", library.getConnectionInfo);
  if (!library.loaded)
    std::fprintf(stderr, "qvx: the HTTP library %s lacks a function: %s\n", QVX_MICROHTTPD_SONAME,
                 ::dlerror());
  return library;
}

// Loaded once, by the first call (a server's start); every other function is
// only reached through a daemon that start returned, so after a load that
// worked.
const HttpLibrary& library() {
  static const HttpLibrary loaded = load();
  return loaded;
}

}  // namespace

extern "C" {

MHD_Daemon* MHD_start_daemon(unsigned int flags, uint16_t port, MHD_AcceptPolicyCallback apc,
                             void* apc_cls, MHD_AccessHandlerCallback dh, void* dh_cls, ...) {
  if (!library().loaded) return nullptr;
  va_list options;
  va_start(options, dh_cls);
  MHD_Daemon* daemon = library().startDaemonVa(flags, port, apc, apc_cls, dh, dh_cls, options);
  va_end(options);
  return daemon;
}

// The server asks only for kinds of information that take no further
// argument (the port bound).
const MHD_DaemonInfo* MHD_get_daemon_info(MHD_Daemon* daemon, MHD_DaemonInfoType info_type, ...) {
  return library().getDaemonInfo(daemon, info_type);
}

MHD_socket MHD_quiesce_daemon(MHD_Daemon* daemon) { return library().quiesceDaemon(daemon); }

void MHD_stop_daemon(MHD_Daemon* daemon) { library().stopDaemon(daemon); }

int MHD_get_connection_values(MHD_Connection* connection, MHD_ValueKind kind,
                              MHD_KeyValueIterator iterator, void* iterator_cls) {
  return library().getConnectionValues(connection, kind, iterator, iterator_cls);
}

MHD_Response* MHD_create_response_from_buffer(size_t size, void* buffer,
                                              MHD_ResponseMemoryMode mode) {
  return library().createResponseFromBuffer(size, buffer, mode);
}

MHD_Result MHD_add_response_header(MHD_Response* response, const char* header,
                                   const char* content) {
  return library().addResponseHeader(response, header, content);
}

MHD_Result MHD_queue_response(MHD_Connection* connection, unsigned int status_code,
                              MHD_Response* response) {
  return library().queueResponse(connection, status_code, response);
}

void MHD_destroy_response(MHD_Response* response) { library().destroyResponse(response); }

MHD_Response* MHD_create_response_from_callback(uint64_t size, size_t block_size,
                                                MHD_ContentReaderCallback crc, void* crc_cls,
                                                MHD_ContentReaderFreeCallback crfc) {
  return library().createResponseFromCallback(size, block_size, crc, crc_cls, crfc);
}

// As for the daemon: the server asks only for kinds that take no further
// argument (the connection's socket).
const MHD_ConnectionInfo* MHD_get_connection_info(MHD_Connection* connection,
                                                  MHD_ConnectionInfoType info_type, ...) {
  return library().getConnectionInfo(connection, info_type);
}

}  // extern "C"
