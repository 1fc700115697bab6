// results_table.h: collects the medians of a Google Benchmark run and prints
// the closing table of medians and ratios, with the targets they are held to.
#ifndef QVX_BENCH_RESULTS_TABLE_H
#define QVX_BENCH_RESULTS_TABLE_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qvx::bench {

// Seconds per iteration: wall (or manual) time and the processor time of the
// benchmark's thread.
struct Timing {
  double real = 0;
  double cpu = 0;
};

// Prints what the console reporter prints and keeps, per benchmark name, the
// median times of one iteration (the times of the single iteration when a
// benchmark ran without repetitions).
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // The median times per iteration of the benchmark registered as name.
  std::optional<Timing> Median(const std::string& name) const;

 private:
  std::map<std::string, Timing> medians_;
  std::map<std::string, Timing> singles_;
};

// Figures measured outside Google Benchmark.
struct OtherFigures {
  std::size_t questionsPerKind = 0;
  std::size_t records = 0;
  std::int64_t indexBytes = 0;
  std::int64_t sqliteBytes = 0;
  std::int64_t csvBytes = 0;
  std::int64_t converterHeapAtOpen = 0;    // bytes
  std::int64_t converterHeapAfterUse = 0;  // bytes, after every kind was asked
  std::int64_t converterResidentAfterUse = 0;
  std::int64_t sqliteHeapAfterUse = 0;
  std::int64_t memoryBackendHeap = 0;
  std::optional<Timing> oneShotQvx;  // medians, processor time of the whole process
  std::optional<Timing> oneShotSqlite;
  std::string oneShotNote;  // why a one-shot figure is missing
  int oneShotRuns = 0;
};

// The benchmark names the table reads.
std::string QueryBenchmarkName(const std::string& kindId, const std::string& backend);
inline const char* kBuildQvx = "build/qvx";
inline const char* kBuildSqlite = "build/sqlite";
inline const char* kOpenQvx = "open/qvx";
inline const char* kOpenSqlite = "open/sqlite";

// Prints the tables: query medians per question with the ratios to SQLite and
// to the in-memory baseline, then build, size, open, memory and one-shot
// figures. Ratios are of processor time (on a shared machine the wall time
// also counts the waits for a processor), with the wall-time ratio beside
// them; each ratio that has a target is marked "ok" or "MISSED".
void PrintResultsTable(std::ostream& out, const MedianCollector& medians,
                       const OtherFigures& figures);

}  // namespace qvx::bench

#endif  // QVX_BENCH_RESULTS_TABLE_H
