/*
 * Puts each distinct question of a workload to a list of backends and counts the answers that
 * differ from the first backend's. Items arrive through an ItemSink and are put in a comparable
 * order before the found flag and the items are compared. Every mismatch is counted, but only the
 * first few are put into words.
 */
#include "answer_check.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <sstream>
#include <utility>

namespace qvx::bench {
namespace {

// Gives the full count but lists at most six items: eight items read as 8 items [a, b, c, d, e, f,
// ...].
std::string Describe(const Answer& answer) {
  if (!answer.found && answer.items.empty()) return "not found";
  std::ostringstream text;
  text << (answer.found ? "" : "not found but ") << answer.items.size() << " items [";
  for (std::size_t i = 0; i < answer.items.size() && i < 6; ++i) {
    text << (i ? ", " : "") << answer.items[i];
  }
  text << (answer.items.size() > 6 ? ", ...]" : "]");
  return text.str();
}

bool Consistent(const Answer& answer) { return answer.found == !answer.items.empty(); }

}  // namespace

Answer AnswerOf(Backend& backend, QueryKind kind, const Question& question) {
  Answer answer;
  ItemSink sink(&answer.items);
  answer.found = backend.Ask(kind, question, sink);
  // Sorting keeps duplicates, so an item given twice by one backend and once by another is a
  // mismatch.
  if (kind != QueryKind::kAllStates) std::sort(answer.items.begin(), answer.items.end());
  return answer;
}

CheckResult CompareAnswers(const Workload& workload, const std::vector<Backend*>& backends,
                           std::size_t maxExamples) {
  assert(!backends.empty());
  CheckResult result;
  std::set<std::pair<std::string, std::string>> asked;
  for (const Question& question : workload.questions) {
    if (!asked.emplace(question.first, question.second).second) continue;
    ++result.distinctQuestions;
    const Answer reference = AnswerOf(*backends[0], workload.kind, question);
    if (!reference.found) ++result.unanswered;
    // Starts at 0 so that the reference goes through Consistent too; its answer is reused, not
    // asked for again.
    for (std::size_t b = 0; b < backends.size(); ++b) {
      const Answer answer = b == 0 ? reference : AnswerOf(*backends[b], workload.kind, question);
      const bool agrees =
          Consistent(answer) && answer.found == reference.found && answer.items == reference.items;
      if (agrees) continue;
      ++result.mismatches;
      if (result.examples.size() < maxExamples) {
        std::ostringstream text;
        text << KindId(workload.kind) << "(\"" << question.first << "\""
             << (question.second.empty() ? "" : ", \"" + question.second + "\"")
             << "): " << backends[b]->Name() << " gives " << Describe(answer) << ", "
             << backends[0]->Name() << " gives " << Describe(reference);
        result.examples.push_back(text.str());
      }
    }
  }
  return result;
}

}  // namespace qvx::bench
