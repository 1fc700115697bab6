// exit_status.h: the exit statuses of the qvx tool.
#ifndef QVX_TOOL_EXIT_STATUS_H
#define QVX_TOOL_EXIT_STATUS_H

namespace qvxtool {

// 0: found (a query) or built (a build).
inline constexpr int kExitOk = 0;
// 1: the query found nothing, or the input is not fit for an index, or the build failed.
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitRejected = 1;
// 2: a usage error (bad arguments) or a file that cannot be opened, read or written.
inline constexpr int kExitUsage = 2;
// A build stopped by a signal exits with 128 + the signal's number (130 for Ctrl-C).

// A query's status is its answer's (host/answers/answer.h), checked equal there.

}  // namespace qvxtool

#endif  // QVX_TOOL_EXIT_STATUS_H
