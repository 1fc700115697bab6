// The check benchmark: `qvx check` of a generated address list, written to a
// file, against the sqlite3 shell importing the same list and left-joining it
// to a ZIP table with its two indexes. Both are whole processes, timed by
// their processor time (user + system, from wait4), the median of several
// runs taken in turns; qvx's peak resident memory is measured on two list
// lengths. qvx's answers are judged against the fault the generator put in
// each row, and its ok rows must be SQLite's ok rows.
//
//   qvx_check_bench [--rows=N] [--runs=N] [--work-dir=DIR] [--qvx-tool=PATH]
//                   [--index=PATH] [--sqlite3=PATH] [--data=PATH]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "check_list.h"
#include "host/input/table_reader.h"
#include "zip_records.h"

namespace fs = std::filesystem;

namespace qvx::bench {
namespace {

struct Options {
  std::size_t rows = 1000000;
  int runs = 5;
  std::string workDir;
  std::string qvxTool = QVX_TOOL_PATH;
  std::string index = QVX_DEFAULT_INDEX;
  std::string sqlite3 = QVX_SQLITE3_CLI;
  std::string data = QVX_DATA_DIR "/us-zipcodes.csv";
};

struct Run {
  double cpu = 0;   // seconds, user + system
  double wall = 0;  // seconds
  long maxRssKb = 0;
  int status = 0;
};

// Runs argv with standard input from inPath (or none) and standard output to
// outPath; standard error is discarded.
Run RunProcess(const std::vector<std::string>& argv, const std::string& inPath,
               const std::string& outPath) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open(inPath.empty() ? "/dev/null" : inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  Run run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
            usage.ru_stime.tv_usec / 1e6;
  run.maxRssKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (run.status == 127) throw std::runtime_error("cannot run " + argv[0]);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The ZIP table and its two indexes: the ZIP code, and city with state.
std::string BuildDatabaseSql(const std::string& data) {
  return ".mode csv\n.import '" + data + "' raw\n" +
         "CREATE TABLE zips(zip TEXT PRIMARY KEY, city TEXT, state TEXT);\n"
         "INSERT INTO zips SELECT zip, upper(city), upper(state) FROM raw;\n"
         "DROP TABLE raw;\n"
         "CREATE INDEX zips_city_state ON zips(city, state);\n";
}

// The list imported into memory and left-joined to the ZIP table: ok, or the
// reason it is not, in qvx's words. Case, spaces and ZIP+4 are taken as qvx
// takes them; no suggestions.
std::string CheckSql(const std::string& list) {
  return "PRAGMA temp_store = MEMORY;\n"
         "CREATE TEMP TABLE list(id, zip, city, state, note);\n"
         ".mode csv\n.import --skip 1 --schema temp '" +
         list + "' list\n" +
         ".headers on\n"
         "SELECT l.*,\n"
         "  CASE WHEN z.zip IS NULL THEN 'invalid'\n"
         "       WHEN z.city = upper(trim(l.city)) AND z.state = upper(trim(l.state)) THEN 'ok'\n"
         "       ELSE 'invalid' END AS status,\n"
         "  CASE WHEN z.zip IS NULL THEN 'ZIP code unknown'\n"
         "       WHEN z.city = upper(trim(l.city)) AND z.state = upper(trim(l.state)) THEN ''\n"
         "       WHEN EXISTS (SELECT 1 FROM zips c WHERE c.city = upper(trim(l.city))\n"
         "                    AND c.state = upper(trim(l.state)))\n"
         "         THEN 'ZIP code belongs to another place: ' || z.city || ', ' || z.state\n"
         "       ELSE 'city not in the state: the ZIP code belongs to ' || z.city || ', ' || "
         "z.state\n"
         "  END AS reason\n"
         "FROM temp.list l LEFT JOIN zips z ON z.zip = substr(trim(l.zip), 1, 5)\n"
         "ORDER BY l.rowid;\n";
}

struct Verdicts {
  std::vector<char> ok;  // per row: 1 when the status column says ok
  std::size_t judged[kFaultKinds][3] = {};
};

// Reads a result CSV: the list's columns and the verdict's, found by their
// names (qvx check names its own columns check_status, check_reason, ...;
// the SQL answer status and reason). Judges each row when truths are given.
Verdicts ReadResults(const std::string& path, const std::vector<RowTruth>* truths,
                     const std::vector<ZipRecord>& records) {
  std::string error;
  auto reader = qvxhost::TableReader::open(path, &error);
  if (!reader) throw std::runtime_error(path + ": " + error);
  Verdicts verdicts;
  qvxhost::TableRow row;
  if (!reader->next(row)) throw std::runtime_error(path + ": no header");
  const std::vector<std::string> header(row.fields().begin(), row.fields().end());
  // The column of a verdict field: qvx's name first, then the SQL one;
  // header.size() when neither is there.
  const auto columnOf = [&header](const std::string& field) {
    for (const std::string& name : {"check_" + field, field}) {
      const auto found = std::find(header.begin(), header.end(), name);
      if (found != header.end()) return static_cast<std::size_t>(found - header.begin());
    }
    return header.size();
  };
  const std::size_t status = columnOf("status");
  if (status == header.size()) throw std::runtime_error(path + ": no status column");
  const std::size_t columns[] = {status, columnOf("reason"), columnOf("city_expected"),
                                 columnOf("state_expected"), columnOf("suggestion")};
  const auto field = [&row](std::size_t column) {
    return column < row.size() ? std::string(row[column]) : std::string();
  };
  while (reader->next(row)) {
    if (row.size() <= status) throw std::runtime_error(path + ": a row with too few columns");
    verdicts.ok.push_back(row[status] == "ok");
    if (truths == nullptr) continue;
    const std::size_t i = verdicts.ok.size() - 1;
    if (i >= truths->size()) throw std::runtime_error(path + ": more rows than the list");
    const std::string texts[] = {field(columns[0]), field(columns[1]), field(columns[2]),
                                 field(columns[3]), field(columns[4])};
    const RowAnswer answer{texts[0], texts[1], texts[2], texts[3], texts[4]};
    const RowTruth& truth = (*truths)[i];
    ++verdicts.judged[static_cast<int>(truth.fault)]
                     [static_cast<int>(JudgeRow(truth, records[truth.record], answer))];
  }
  if (!reader->error().empty()) throw std::runtime_error(path + ": " + reader->error());
  return verdicts;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](const char* name, std::string& out) {
      const std::string prefix = std::string(name) + "=";
      if (arg.rfind(prefix, 0) != 0) return false;
      out = arg.substr(prefix.size());
      return true;
    };
    std::string number;
    if (value("--rows", number))
      options.rows = std::stoul(number);
    else if (value("--runs", number))
      options.runs = std::stoi(number);
    else if (!value("--work-dir", options.workDir) && !value("--qvx-tool", options.qvxTool) &&
             !value("--index", options.index) && !value("--sqlite3", options.sqlite3) &&
             !value("--data", options.data))
      throw std::runtime_error("unknown option " + arg);
  }
  return options;
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const bool ownDir = options.workDir.empty();
  const fs::path dir =
      ownDir ? fs::temp_directory_path() / ("qvx-check-bench-" + std::to_string(::getpid()))
             : fs::path(options.workDir);
  fs::create_directories(dir);
  const std::vector<ZipRecord> records = ReadZipCsv(options.data);

  // The list, and a tenth of it for the memory figure.
  const std::string list = (dir / "list.csv").string();
  const std::string smallList = (dir / "list-small.csv").string();
  std::vector<RowTruth> truths;
  {
    std::ofstream out(list);
    truths = WriteCheckList(records, options.rows, 20261215, out);
    std::ofstream small(smallList);
    WriteCheckList(records, std::max<std::size_t>(options.rows / 10, 1), 20261215, small);
  }
  const std::string database = (dir / "zips.db").string();
  fs::remove(database);
  WriteText((dir / "build.sql").string(), BuildDatabaseSql(options.data));
  WriteText((dir / "check.sql").string(), CheckSql(list));
  if (RunProcess({options.sqlite3, database}, (dir / "build.sql").string(), "/dev/null").status !=
      0)
    throw std::runtime_error("sqlite3 could not build the ZIP table");

  const std::vector<std::string> qvxCommand = {options.qvxTool, "check", "--index", options.index,
                                               list};
  const std::vector<std::string> sqliteCommand = {options.sqlite3, database};
  const std::string qvxOut = (dir / "qvx-out.csv").string();
  const std::string sqliteOut = (dir / "sqlite-out.csv").string();
  std::vector<double> qvxCpu, qvxWall, sqliteCpu, sqliteWall;
  long qvxRss = 0;
  for (int run = 0; run < options.runs; ++run) {
    const Run q = RunProcess(qvxCommand, "", qvxOut);
    if (q.status != 1) throw std::runtime_error("qvx check exited " + std::to_string(q.status));
    const Run s = RunProcess(sqliteCommand, (dir / "check.sql").string(), sqliteOut);
    if (s.status != 0) throw std::runtime_error("sqlite3 exited " + std::to_string(s.status));
    qvxCpu.push_back(q.cpu), qvxWall.push_back(q.wall), qvxRss = std::max(qvxRss, q.maxRssKb);
    sqliteCpu.push_back(s.cpu), sqliteWall.push_back(s.wall);
  }
  const Run small = RunProcess({options.qvxTool, "check", "--index", options.index, smallList}, "",
                               (dir / "qvx-small-out.csv").string());

  const Verdicts ours = ReadResults(qvxOut, &truths, records);
  const Verdicts theirs = ReadResults(sqliteOut, nullptr, records);
  std::size_t okDisagree = 0;
  for (std::size_t i = 0; i < ours.ok.size() && i < theirs.ok.size(); ++i)
    okDisagree += ours.ok[i] != theirs.ok[i];

  const double cpu = Median(qvxCpu), peerCpu = Median(sqliteCpu);
  std::printf("qvx check benchmark: %zu rows, %d runs each, median processor time (user+system)\n",
              options.rows, options.runs);
  std::printf("  %-34s %9.3f s cpu %9.3f s wall  %12.0f rows/s cpu\n", "qvx check (one thread)",
              cpu, Median(qvxWall), options.rows / cpu);
  std::printf("  %-34s %9.3f s cpu %9.3f s wall  %12.0f rows/s cpu\n",
              "sqlite3 shell import + join", peerCpu, Median(sqliteWall), options.rows / peerCpu);
  std::printf("  ratio qvx / sqlite3 (cpu)          %9.3f   (target <= 0.2)\n", cpu / peerCpu);
  std::printf("  rows per second of cpu             %9.0f   (target >= 1000000)\n",
              options.rows / cpu);
  std::printf(
      "  qvx peak resident memory           %9.1f MB for %zu rows, %.1f MB for %zu rows"
      "   (target < 50 MB)\n",
      qvxRss / 1024.0, options.rows, small.maxRssKb / 1024.0,
      std::max<std::size_t>(options.rows / 10, 1));
  std::printf(
      "  rows where qvx's ok differs from sqlite3's ok: %zu of %zu (%zu vs %zu rows read)\n",
      okDisagree, ours.ok.size(), ours.ok.size(), theirs.ok.size());
  std::printf("  answers judged against the generator's faults:\n");
  std::printf("    %-18s %9s %9s %9s %9s\n", "fault", "rows", "right", "declined", "wrong");
  std::size_t wrong = 0;
  for (int f = 0; f < kFaultKinds; ++f) {
    const auto& j = ours.judged[f];
    wrong += j[2];
    std::printf("    %-18s %9zu %9zu %9zu %9zu\n", FaultName(static_cast<Fault>(f)),
                j[0] + j[1] + j[2], j[0], j[1], j[2]);
  }
  std::printf("\nThe SQL of the sqlite3 run:\n%s\n", CheckSql(list).c_str());
  if (ownDir) fs::remove_all(dir);
  const bool answersRight = wrong == 0 && okDisagree == 0 && ours.ok.size() == options.rows &&
                            theirs.ok.size() == options.rows;
  if (!answersRight) std::printf("ANSWER CHECK FAILED\n");
  return answersRight ? 0 : 1;
}

}  // namespace
}  // namespace qvx::bench

int main(int argc, char** argv) {
  try {
    return qvx::bench::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qvx_check_bench: %s\n", error.what());
    return 2;
  }
}
