/*
 * Gathers times while Google Benchmark reports its runs and later prints them as Markdown tables.
 * ReportRuns files each run under its benchmark name, Median looks the name up, and
 * PrintResultsTable combines those medians with the figures measured elsewhere. The names tie the
 * two halves together: a benchmark registered under another name than the table asks for shows up
 * as "-". Missing values travel as empty optionals down to Cell and Ratio, so a partial run still
 * gives complete tables.
 */
#include "results_table.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "workload.h"

namespace qvx::bench {
namespace {

std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

// The scale turns the stored seconds into the column's unit: 0.0123 with a scale of 1e3 and one
// decimal prints "12.3" for milliseconds.
std::string Cell(const std::optional<double>& value, double scale, int decimals) {
  return value ? Fixed(*value * scale, decimals) : "-";
}

// "0.42 ok" or "0.61 MISSED" against an upper bound; "-" without figures.
std::string Ratio(const std::optional<double>& numerator, const std::optional<double>& denominator,
                  std::optional<double> target) {
  if (!numerator || !denominator || *denominator <= 0) return "-";
  const double ratio = *numerator / *denominator;
  // Small ratios get three decimals and large ones one: 0.4213 prints "0.421", 12.34 prints
  // "12.3". The target is held against the unrounded ratio, so 0.5004 against 0.5 prints "0.500
  // MISSED".
  std::string text = Fixed(ratio, ratio < 10 ? 3 : 1);
  if (target) text += ratio <= *target ? " ok" : " MISSED";
  return text;
}

std::string Machine() {
  std::string model;
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    // The first match is enough, as Linux on x86 repeats the line for every processor. The + 2
    // skips the colon and the blank after it.
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  struct utsname name {};
  uname(&name);
  std::ostringstream text;
  text << (model.empty() ? "unknown CPU" : model) << ", " << sysconf(_SC_NPROCESSORS_ONLN)
       << " CPUs, " << name.sysname << " " << name.release << " " << name.machine;
  return text.str();
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
  return text;
}

std::string KiB(std::int64_t bytes) { return Fixed(static_cast<double>(bytes) / 1024.0, 0); }

// Writes one line of a Markdown table. The cells are not escaped, so a "|" inside one would split
// it.
void Row(std::ostream& out, const std::vector<std::string>& cells) {
  out << "|";
  for (const std::string& cell : cells) out << " " << cell << " |";
  out << "\n";
}

}  // namespace

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
  // The base class does the console output; without this call the usual report would vanish.
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Failed runs have no usable times, and zero iterations would make the divisions below divide
    // by zero.
    if (run.error_occurred || run.iterations == 0) continue;
    const double iterations = static_cast<double>(run.iterations);
    const Timing timing{run.real_accumulated_time / iterations,
                        run.cpu_accumulated_time / iterations};
    const std::string& name = run.run_name.function_name;
    if (run.run_type == Run::RT_Aggregate) {
      // Other aggregates, such as the mean and the standard deviation, are dropped so that they
      // cannot overwrite the median under the same name.
      if (run.aggregate_name == "median") medians_[name] = timing;
    } else {
      // With repetitions each one lands here and replaces the one before, which does no harm
      // because Median prefers the aggregate.
      singles_[name] = timing;
    }
  }
}

// Looks for the aggregate first and falls back to the single run; nullopt means that the benchmark
// did not run or failed.
std::optional<Timing> MedianCollector::Median(const std::string& name) const {
  if (auto found = medians_.find(name); found != medians_.end()) return found->second;
  if (auto found = singles_.find(name); found != singles_.end()) return found->second;
  return std::nullopt;
}

std::string QueryBenchmarkName(const std::string& kindId, const std::string& backend) {
  return "query/" + kindId + "/" + backend;
}

void PrintResultsTable(std::ostream& out, const MedianCollector& medians,
                       const OtherFigures& figures) {
  // These two pick one field out of a timing and keep an absent timing absent.
  auto cpu = [](const std::optional<Timing>& t) {
    return t ? std::optional<double>(t->cpu) : std::nullopt;
  };
  auto wall = [](const std::optional<Timing>& t) {
    return t ? std::optional<double>(t->real) : std::nullopt;
  };
  const std::optional<double> none;

  out << "\nResults of " << Today() << " on " << Machine() << "\n";
  out << figures.records << " records, " << figures.questionsPerKind
      << " questions per kind; medians of processor time per question in nanoseconds.\n\n";
  Row(out, {"question", "qvx ns", "SQLite ns", "memory ns", "qvx/SQLite (<= 0.5)", "qvx/memory",
            "qvx/SQLite wall"});
  Row(out, {"---", "---:", "---:", "---:", "---:", "---:", "---:"});
  // One iteration is taken to ask all questions of a kind, so seconds become nanoseconds per
  // question: with 1000 questions the factor is 1e6, and an iteration of 0.0002 s prints as 200.0.
  const double perQuestion = 1e9 / static_cast<double>(figures.questionsPerKind);
  for (const QueryKind kind : kAllKinds) {
    const auto qvx = medians.Median(QueryBenchmarkName(KindId(kind), "qvx"));
    const auto sqlite = medians.Median(QueryBenchmarkName(KindId(kind), "sqlite"));
    const auto memory = medians.Median(QueryBenchmarkName(KindId(kind), "memory"));
    // Only the two lookups by ZIP code have a target against the in-memory baseline. Their cell
    // reads like "3.200 ok (<= 5)", the others show the bare ratio.
    const bool zipKind = kind == QueryKind::kCityOfZip || kind == QueryKind::kStateOfZip;
    Row(out, {KindLabel(kind), Cell(cpu(qvx), perQuestion, 1), Cell(cpu(sqlite), perQuestion, 1),
              Cell(cpu(memory), perQuestion, 1), Ratio(cpu(qvx), cpu(sqlite), 0.5),
              Ratio(cpu(qvx), cpu(memory), zipKind ? std::optional<double>(5.0) : none) +
                  (zipKind ? " (<= 5)" : ""),
              Ratio(wall(qvx), wall(sqlite), none)});
  }

  out << "\n";
  Row(out, {"measure", "qvx", "SQLite", "qvx/SQLite", "target"});
  Row(out, {"---", "---:", "---:", "---:", "---"});
  const auto buildQvx = medians.Median(kBuildQvx);
  const auto buildSqlite = medians.Median(kBuildSqlite);
  // The target stands twice in such a row, as the number Ratio tests and as the text in the last
  // cell; change both together.
  Row(out, {"build from the CSV, processor (ms)", Cell(cpu(buildQvx), 1e3, 1),
            Cell(cpu(buildSqlite), 1e3, 1), Ratio(cpu(buildQvx), cpu(buildSqlite), 0.5), "<= 0.5"});
  Row(out, {"build from the CSV, wall (ms)", Cell(wall(buildQvx), 1e3, 1),
            Cell(wall(buildSqlite), 1e3, 1), Ratio(wall(buildQvx), wall(buildSqlite), none), ""});
  // Wrapped as optionals only to fit Ratio, which prints "-" when the SQLite size is 0.
  const std::optional<double> indexBytes = static_cast<double>(figures.indexBytes);
  const std::optional<double> sqliteBytes = static_cast<double>(figures.sqliteBytes);
  Row(out, {"file size (KiB; the CSV: " + KiB(figures.csvBytes) + ")", KiB(figures.indexBytes),
            KiB(figures.sqliteBytes), Ratio(indexBytes, sqliteBytes, none), ""});
  const auto openQvx = medians.Median(kOpenQvx);
  const auto openSqlite = medians.Median(kOpenSqlite);
  Row(out, {"open, wall (us; SQLite: open and prepare)", Cell(wall(openQvx), 1e6, 1),
            Cell(wall(openSqlite), 1e6, 1), Ratio(wall(openQvx), wall(openSqlite), none), ""});
  Row(out, {"heap of a converter / connection after use (KiB)", KiB(figures.converterHeapAfterUse),
            KiB(figures.sqliteHeapAfterUse), "", ""});
  Row(out,
      {"heap of a converter right after open (KiB)", KiB(figures.converterHeapAtOpen), "", "", ""});
  Row(out, {"resident set a converter adds, after use (KiB)",
            KiB(figures.converterResidentAfterUse), "", "", ""});
  const std::string runs = std::to_string(figures.oneShotRuns);
  // These timings come from figures and not from the collector, and are shown in milliseconds.
  // Here the wall-time row below has a target too, unlike the wall-time rows above.
  Row(out, {"one-shot `zip 90210` process, processor (ms, median of " + runs + ")",
            Cell(cpu(figures.oneShotQvx), 1e3, 2), Cell(cpu(figures.oneShotSqlite), 1e3, 2),
            Ratio(cpu(figures.oneShotQvx), cpu(figures.oneShotSqlite), 1.0), "<= 1"});
  Row(out, {"one-shot `zip 90210` process, wall (ms, median of " + runs + ")",
            Cell(wall(figures.oneShotQvx), 1e3, 2), Cell(wall(figures.oneShotSqlite), 1e3, 2),
            Ratio(wall(figures.oneShotQvx), wall(figures.oneShotSqlite), 1.0), "<= 1"});
  out << "\nThe in-memory baseline holds " << KiB(figures.memoryBackendHeap) << " KiB of heap.\n";
  if (!figures.oneShotNote.empty()) out << figures.oneShotNote << "\n";
}

}  // namespace qvx::bench
