// query_session.h: what every query command of the tool shares: the options,
// and printing an answer (host/answers/answer.h) as text or JSON.
#ifndef QVX_TOOL_QUERY_QUERY_SESSION_H
#define QVX_TOOL_QUERY_QUERY_SESSION_H

#include <string>
#include <vector>

#include "host/answers/answer.h"
#include "host/answers/place_answers.h"

namespace qvxtool {

using qvxhost::Answer;
using qvxhost::drainCursor;
using qvxhost::OpenIndex;
using Words = qvxhost::Words;

struct QueryOptions {
  std::string indexOption;  // --index, or empty
  bool json = false;        // --json
};

// Runs `query` on the index that options select and prints its answer on
// standard output (or its message on standard error). Returns the exit status.
template <typename Query>
int runQuery(const QueryOptions& options, Query&& query);

// Opens the index that options select; on failure returns an Answer to report.
bool openIndex(const QueryOptions& options, OpenIndex& index, Answer& failure);

// Prints the answer as options ask and returns its status. Messages go to
// standard error, each after "qvx: ".
int printAnswer(const QueryOptions& options, const Answer& answer);

template <typename Query>
int runQuery(const QueryOptions& options, Query&& query) {
  OpenIndex index;
  Answer failure;
  if (!openIndex(options, index, failure)) return printAnswer(options, failure);
  return printAnswer(options, query(index));
}

}  // namespace qvxtool

#endif  // QVX_TOOL_QUERY_QUERY_SESSION_H
