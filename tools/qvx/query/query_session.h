// query_session.h: what every query command shares: opening the index,
// turning result codes into messages and exit statuses, printing answers.
#ifndef QVX_TOOL_QUERY_QUERY_SESSION_H
#define QVX_TOOL_QUERY_QUERY_SESSION_H

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvxconv.h"

namespace qvxtool {

struct QueryOptions {
  std::string indexOption;  // --index, or empty
  bool json = false;        // --json
};

// A query's outcome: an exit status, and either the answer or a message.
// In JSON mode every outcome is one object on standard output: the echoed
// arguments, then "found", then either the answer's fields or "reason" (and
// "result", the library's code, when one is behind the failure). Messages
// go to standard error in both modes, each after "qvx: ".
struct Answer {
  int status = 0;
  std::string message;             // for status != 0: the cause, in words
  std::string reason;              // for status != 0: the cause for JSON, without the echo
  std::int32_t result = 0;         // the library's code behind a failure; 0 when none
  std::vector<std::string> lines;  // text output, one answer per line
  std::vector<std::string> notes;  // remarks for standard error, also on success
  nlohmann::ordered_json echo = nlohmann::ordered_json::object();  // arguments, canonical
  nlohmann::ordered_json json = nlohmann::ordered_json::object();  // the answer's fields

  // A failure of the tool's own.
  static Answer failure(int status, std::string message);
  // A failure for a nonzero result code of the library: names the code's
  // meaning and number after `what`.
  static Answer fromResult(std::int32_t code, const std::string& what);

  // The one JSON object of this outcome.
  nlohmann::ordered_json toJson() const;
};

// The converter of an open index and the path it was opened from.
struct OpenIndex {
  std::unique_ptr<qvx::Converter> converter;
  std::string path;
};

// Runs `query` on the index that options select and prints its answer on
// standard output (or its message on standard error). Returns the exit status.
template <typename Query>
int runQuery(const QueryOptions& options, Query&& query);

// Opens the index that options select; on failure returns an Answer to report.
bool openIndex(const QueryOptions& options, OpenIndex& index, Answer& failure);

// Prints the answer as options ask and returns its status.
int printAnswer(const QueryOptions& options, const Answer& answer);

// Every text of a cursor, first to last.
std::vector<std::string> drainCursor(qvx::ResultCursor& cursor);

template <typename Query>
int runQuery(const QueryOptions& options, Query&& query) {
  OpenIndex index;
  Answer failure;
  if (!openIndex(options, index, failure)) return printAnswer(options, failure);
  return printAnswer(options, query(index));
}

}  // namespace qvxtool

#endif  // QVX_TOOL_QUERY_QUERY_SESSION_H
