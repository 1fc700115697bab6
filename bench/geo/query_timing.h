// Per-question times of a set of questions asked again and again: each
// repetition asks every question once and counts the processor time of the
// calling thread (the machine is shared, so the wall time also holds the
// waits for a processor) and the wall time; the result is their median and
// spread over the repetitions.
#ifndef QVX_BENCH_GEO_QUERY_TIMING_H
#define QVX_BENCH_GEO_QUERY_TIMING_H

#include <cstddef>
#include <functional>
#include <vector>

namespace qvxhost::geo::bench {

struct Spread {
  double median = 0;  // nanoseconds per question
  double low = 0;
  double high = 0;
};

struct QuestionTimes {
  Spread cpu;
  Spread wall;
  bool measured = false;
};

Spread spreadOf(std::vector<double> values);

// One untimed pass, then repetitions timed passes of ask(0 .. questions-1).
QuestionTimes timeQuestions(int repetitions, std::size_t questions,
                            const std::function<void(std::size_t)>& ask);

}  // namespace qvxhost::geo::bench

#endif  // QVX_BENCH_GEO_QUERY_TIMING_H
