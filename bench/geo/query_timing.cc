/*
 * Measures a callback over repeated passes and reduces the passes to a median with its extremes,
 * for processor time and wall time alike.
 */
#include "query_timing.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace qvxhost::geo::bench {
namespace {

// Counts the calling thread alone, so work that a question handed to another thread would not
// appear.
double threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

}  // namespace

// Takes a copy because it sorts. An even count averages the two middle values: 1, 2, 4, 9 gives 3.
// No values give all zeros.
Spread spreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

QuestionTimes timeQuestions(int repetitions, std::size_t questions,
                            const std::function<void(std::size_t)>& ask) {
  // The untimed pass warms the caches, so the first repetition is not slower than the rest.
  for (std::size_t i = 0; i < questions; ++i) ask(i);
  std::vector<double> cpu, wall;
  for (int r = 0; r < repetitions; ++r) {
    const double cpuStart = threadCpuNs();
    const auto wallStart = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < questions; ++i) ask(i);
    const double wallNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wallStart)
            .count();
    cpu.push_back((threadCpuNs() - cpuStart) / static_cast<double>(questions));
    wall.push_back(wallNs / static_cast<double>(questions));
  }
  return {spreadOf(cpu), spreadOf(wall), true};
}

}  // namespace qvxhost::geo::bench
