// The benchmark program: the same workload answered by this library, by
// SQLite and by hash maps in memory, after a check that all three give the
// same answers; then builds, file sizes, open time, memory and one-shot
// processes; then the table of medians and ratios.
//
// Options of its own (the rest go to Google Benchmark):
//   --data=PATH          the CSV to build from (default: the bundled data)
//   --work-dir=DIR       where the index and the database are written
//                        (default: a new directory under /tmp, removed after)
//   --questions=N        questions per kind (default 200000)
//   --repetitions=N      repetitions of each timed benchmark (default 3)
//   --one-shot-runs=N    runs of each one-shot process (default 51)
//   --qvx-tool=PATH, --sqlite3=PATH   the programs of the one-shot figure
#include <benchmark/benchmark.h>
#include <qvxconv.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "answer_check.h"
#include "backend.h"
#include "memory_probe.h"
#include "process_timer.h"
#include "results_table.h"
#include "workload.h"
#include "zip_records.h"

#ifndef QVX_TOOL_PATH
#define QVX_TOOL_PATH ""
#endif
#ifndef QVX_SQLITE3_CLI
#define QVX_SQLITE3_CLI ""
#endif

namespace fs = std::filesystem;

namespace qvx::bench {
namespace {

struct Options {
  std::string data = QVX_DATA_DIR "/us-zipcodes.csv";
  std::string workDir;
  std::size_t questions = 200000;
  int repetitions = 3;
  int oneShotRuns = 51;
  std::string qvxTool = QVX_TOOL_PATH;
  std::string sqliteCli = QVX_SQLITE3_CLI;
};

// Takes this program's options out of argv and leaves the rest.
Options ParseOptions(int& argc, char** argv) {
  Options options;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* prefix) -> const char* {
      const std::string p = prefix;
      return arg.rfind(p, 0) == 0 ? argv[i] + p.size() : nullptr;
    };
    if (const char* v = value("--data=")) {
      options.data = v;
    } else if (const char* v = value("--work-dir=")) {
      options.workDir = v;
    } else if (const char* v = value("--questions=")) {
      options.questions = std::strtoul(v, nullptr, 10);
    } else if (const char* v = value("--repetitions=")) {
      options.repetitions = std::atoi(v);
    } else if (const char* v = value("--one-shot-runs=")) {
      options.oneShotRuns = std::atoi(v);
    } else if (const char* v = value("--qvx-tool=")) {
      options.qvxTool = v;
    } else if (const char* v = value("--sqlite3=")) {
      options.sqliteCli = v;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (options.questions == 0) options.questions = 1;
  if (options.repetitions < 1) options.repetitions = 1;
  return options;
}

std::int64_t FileBytes(const std::string& path) {
  return static_cast<std::int64_t>(fs::file_size(path));
}

void RunQueries(benchmark::State& state, Backend* backend, const Workload* workload) {
  ItemSink sink;
  try {
    for (auto _ : state) {
      for (const Question& question : workload->questions) {
        backend->Ask(workload->kind, question, sink);
      }
    }
  } catch (const std::exception& failure) {
    state.SkipWithError(failure.what());
    return;
  }
  benchmark::DoNotOptimize(sink.touched());
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(workload->questions.size()));
  state.counters["items/question"] =
      static_cast<double>(sink.count()) /
      static_cast<double>(state.iterations() * workload->questions.size());
}

// Both builds start from the CSV file, so both pay for reading it.
void BuildFromCsv(bool library, const std::string& csv, const std::string& path) {
  const std::vector<ZipRecord> records = ReadZipCsv(csv);
  if (library) {
    BuildLibraryIndex(records, path);
  } else {
    BuildSqliteDatabase(records, path);
  }
}

void RunBuild(benchmark::State& state, bool library, const std::string& csv,
              const std::string& path) {
  try {
    for (auto _ : state) {
      state.PauseTiming();
      fs::remove(path);
      state.ResumeTiming();
      BuildFromCsv(library, csv, path);
    }
  } catch (const std::exception& failure) {
    state.SkipWithError(failure.what());
  }
}

// Times the opening alone (manual time); closing is outside the measure.
void RunOpen(benchmark::State& state, bool library, const std::string& path) {
  try {
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<Backend> backend =
          library ? OpenLibraryBackend(path) : OpenSqliteBackend(path);
      const auto end = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
  } catch (const std::exception& failure) {
    state.SkipWithError(failure.what());
  }
}

// Asks one question of every kind, so that whatever a backend allocates on
// first use is allocated.
void Warm(Backend& backend, const std::vector<Workload>& workloads) {
  for (const Workload& workload : workloads) {
    ItemSink sink;
    for (std::size_t i = 0; i < workload.questions.size() && i < 1000; ++i) {
      backend.Ask(workload.kind, workload.questions[i], sink);
    }
  }
}

void MeasureOneShot(const Options& options, const std::string& index, const std::string& db,
                    const std::string& workDir, OtherFigures& figures) {
  figures.oneShotRuns = options.oneShotRuns;
  if (options.qvxTool.empty() || access(options.qvxTool.c_str(), X_OK) != 0) {
    figures.oneShotNote = "One-shot figure skipped: no qvx tool (give --qvx-tool=PATH).";
    return;
  }
  if (options.sqliteCli.empty() || access(options.sqliteCli.c_str(), X_OK) != 0) {
    figures.oneShotNote = "One-shot figure skipped: no sqlite3 program (give --sqlite3=PATH).";
    return;
  }
  const Command qvx{{options.qvxTool, "zip", "90210"}, {"QVX_INDEX=" + index}};
  const Command sqlite{{options.sqliteCli, db, "SELECT city, state FROM zip WHERE zip = 90210"},
                       {}};
  const std::string scratch = workDir + "/one-shot.out";
  std::cout << "One-shot answers:\n  QVX_INDEX=" << index << " qvx zip 90210\n    "
            << OutputOf(qvx, scratch) << "  sqlite3 " << db << " \"" << sqlite.argv[2] << "\"\n    "
            << OutputOf(sqlite, scratch);
  const std::vector<ProcessTime> medians = MedianTimes({qvx, sqlite}, options.oneShotRuns);
  figures.oneShotQvx = Timing{medians[0].wall, medians[0].cpu};
  figures.oneShotSqlite = Timing{medians[1].wall, medians[1].cpu};
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  std::string workDir = options.workDir;
  const bool ownWorkDir = workDir.empty();
  if (ownWorkDir) {
    char pattern[] = "/tmp/qvx-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::cerr << "cannot create a work directory under /tmp\n";
      return 1;
    }
    workDir = pattern;
  }
  fs::create_directories(workDir);
  const std::string index = workDir + "/us-zipcodes.qvx";
  const std::string db = workDir + "/us-zipcodes.sqlite";
  struct Cleanup {
    bool active;
    std::string dir;
    ~Cleanup() {
      if (active) fs::remove_all(dir);
    }
  } cleanup{ownWorkDir, workDir};

  OtherFigures figures;
  figures.questionsPerKind = options.questions;
  const std::vector<ZipRecord> records = ReadZipCsv(options.data);
  figures.records = records.size();
  figures.csvBytes = FileBytes(options.data);
  fs::remove(db);
  BuildLibraryIndex(records, index);
  BuildSqliteDatabase(records, db);
  figures.indexBytes = FileBytes(index);
  figures.sqliteBytes = FileBytes(db);

  std::vector<Workload> workloads;
  for (const QueryKind kind : kAllKinds) {
    workloads.push_back(MakeWorkload(kind, records, options.questions));
  }

  const MemoryUse beforeMemory = CurrentMemoryUse();
  std::unique_ptr<Backend> memory = MakeMemoryBackend(records);
  figures.memoryBackendHeap = CurrentMemoryUse().heapBytes - beforeMemory.heapBytes;

  const MemoryUse beforeQvx = CurrentMemoryUse();
  std::unique_ptr<Backend> qvx = OpenLibraryBackend(index);
  figures.converterHeapAtOpen = CurrentMemoryUse().heapBytes - beforeQvx.heapBytes;
  Warm(*qvx, workloads);
  const MemoryUse afterQvx = CurrentMemoryUse();
  figures.converterHeapAfterUse = afterQvx.heapBytes - beforeQvx.heapBytes;
  figures.converterResidentAfterUse = afterQvx.residentBytes - beforeQvx.residentBytes;

  const MemoryUse beforeSqlite = CurrentMemoryUse();
  std::unique_ptr<Backend> sqlite = OpenSqliteBackend(db);
  Warm(*sqlite, workloads);
  figures.sqliteHeapAfterUse = CurrentMemoryUse().heapBytes - beforeSqlite.heapBytes;

  // Nothing is timed unless the three agree on every distinct question.
  bool agree = true;
  for (const Workload& workload : workloads) {
    const CheckResult check = CompareAnswers(workload, {memory.get(), qvx.get(), sqlite.get()});
    std::cout << "answer check " << KindId(workload.kind) << ": " << check.distinctQuestions
              << " distinct questions, " << check.unanswered << " without answer, "
              << check.mismatches << " disagreements\n";
    for (const std::string& example : check.examples) std::cout << "  " << example << "\n";
    agree = agree && check.mismatches == 0;
  }
  if (!agree) {
    std::cerr << "The backends disagree; nothing was timed.\n";
    return 1;
  }

  // One untimed build of each kind first. A process's first few reads of the
  // CSV grow its heap page by page (thousands of fresh pages, tens of
  // milliseconds); timed as they came, that cost would fall on whichever
  // build ran first, not on either library.
  const std::string buildPath = workDir + "/build-output";
  BuildFromCsv(true, options.data, buildPath + ".qvx");
  fs::remove(buildPath + ".sqlite");
  BuildFromCsv(false, options.data, buildPath + ".sqlite");
  fs::remove(buildPath + ".qvx");
  fs::remove(buildPath + ".sqlite");
  benchmark::RegisterBenchmark(kBuildQvx, RunBuild, true, options.data, buildPath + ".qvx")
      ->Iterations(1)
      ->Repetitions(options.repetitions)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kBuildSqlite, RunBuild, false, options.data, buildPath + ".sqlite")
      ->Iterations(1)
      ->Repetitions(options.repetitions)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kOpenQvx, RunOpen, true, index)
      ->UseManualTime()
      ->Repetitions(options.repetitions)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kOpenSqlite, RunOpen, false, db)
      ->UseManualTime()
      ->Repetitions(options.repetitions)
      ->Unit(benchmark::kMicrosecond);
  for (const Workload& workload : workloads) {
    for (Backend* backend : {qvx.get(), sqlite.get(), memory.get()}) {
      benchmark::RegisterBenchmark(
          QueryBenchmarkName(KindId(workload.kind), backend->Name()).c_str(), RunQueries, backend,
          &workload)
          ->Iterations(1)
          ->Repetitions(options.repetitions)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  fs::remove(buildPath + ".qvx");
  fs::remove(buildPath + ".sqlite");

  try {
    MeasureOneShot(options, index, db, workDir, figures);
  } catch (const std::exception& failure) {
    figures.oneShotNote = std::string("One-shot figure failed: ") + failure.what();
  }
  PrintResultsTable(std::cout, collector, figures);
  return 0;
}

}  // namespace
}  // namespace qvx::bench

int main(int argc, char** argv) {
  try {
    return qvx::bench::Main(argc, argv);
  } catch (const std::exception& failure) {
    std::cerr << "qvx_bench: " << failure.what() << "\n";
    return 1;
  }
}
