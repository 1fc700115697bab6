#include "query/query_session.h"

#include <cstdio>

#include "exit_status.h"

namespace qvxtool {

// An answer's status is the tool's exit status.
static_assert(qvxhost::kAnswerFound == kExitOk && qvxhost::kAnswerNotFound == kExitNotFound &&
              qvxhost::kAnswerRefused == kExitUsage);

bool openIndex(const QueryOptions& options, OpenIndex& index, Answer& failure) {
  return qvxhost::openIndex(options.indexOption, index, failure);
}

int printAnswer(const QueryOptions& options, const Answer& answer) {
  for (const std::string& note : answer.notes) std::fprintf(stderr, "qvx: %s\n", note.c_str());
  if (answer.status != kExitOk) std::fprintf(stderr, "qvx: %s\n", answer.message.c_str());
  if (options.json) {
    // Names are bytes as the input held them; bytes that are not UTF-8 are replaced.
    std::printf("%s\n", answer.toJson()
                            .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                            .c_str());
  } else if (answer.status == kExitOk) {
    for (const std::string& line : answer.lines) std::printf("%s\n", line.c_str());
  }
  return std::fflush(stdout) == 0 ? answer.status : kExitUsage;
}

}  // namespace qvxtool
