// answer_check.h: proof that the backends give the same answers, run before
// anything is timed and, on a slice of the data, by the tests.
#ifndef QVX_BENCH_ANSWER_CHECK_H
#define QVX_BENCH_ANSWER_CHECK_H

#include <cstddef>
#include <string>
#include <vector>

#include "backend.h"
#include "workload.h"

namespace qvx::bench {

// One backend's answer in a form that compares across backends: the items
// sorted, except for all states, whose order is part of the answer (ascending
// codes).
struct Answer {
  bool found = false;
  std::vector<std::string> items;
};

// Asks backend one question. Throws BackendFailure when the backend fails.
Answer AnswerOf(Backend& backend, QueryKind kind, const Question& question);

struct CheckResult {
  std::size_t distinctQuestions = 0;
  std::size_t unanswered = 0;  // distinct questions the reference found no answer for
  std::size_t mismatches = 0;
  std::vector<std::string> examples;  // the first few mismatches, in words
};

// Asks every distinct question of workload of every backend and compares each
// answer with the answer of the first backend (the reference). An answer also
// disagrees when it claims to be found with no items, or not found with some.
// REQUIRES: backends holds at least one backend.
CheckResult CompareAnswers(const Workload& workload, const std::vector<Backend*>& backends,
                           std::size_t maxExamples = 5);

}  // namespace qvx::bench

#endif  // QVX_BENCH_ANSWER_CHECK_H
