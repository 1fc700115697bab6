// The whole `qvx build` of a CSV file against the SQLite import of the same
// file, each as the one process a user runs:
//
//   qvx build DATA OUT.qvx --date 2018-10-27
//   sqlite3 OUT.db 'CREATE TABLE zip (zip INTEGER PRIMARY KEY, city TEXT NOT NULL,
//                   state TEXT NOT NULL, ...every other column of DATA...)'
//                  '.import --csv --skip 1 DATA zip'
//                  'CREATE INDEX ... (state, city COLLATE NOCASE)'
//                  'CREATE INDEX ... (city COLLATE NOCASE)'
//
// Both start from nothing (their output removed before each run), read the
// same CSV, keep every column of it, and write what answers the lookups; qvx
// also checks every row and prints its messages and progress lines (to
// /dev/null here). When the table has positions (latitude and longitude),
// qvx writes the geography file beside the index too, and the figure holds
// it, as SQLite's holds the columns of the positions in its table. Each data
// file is measured twice: as it is, and cut to its zip, city and state
// columns (a copy in the work folder, given to both), where qvx writes the
// index only. Measured:
// the processor time of each process (user + system, from wait4), median of
// the runs, the two programs taking turns so that a change of the machine's
// load hits both alike; and, when valgrind is installed, the instructions of
// each whole process (callgrind, one run each), which a loaded machine does
// not disturb.
//
// Usage: qvx_build_bench [--data=PATH] [--runs=N] [--qvx-tool=PATH] [--sqlite3=PATH]
//        (the processor figures: median, and lowest to highest, of the runs)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/input/table_reader.h"
#include "process_timer.h"

#ifndef QVX_TOOL_PATH
#define QVX_TOOL_PATH ""
#endif
#ifndef QVX_SQLITE3_CLI
#define QVX_SQLITE3_CLI "sqlite3"
#endif

extern char** environ;

namespace fs = std::filesystem;

namespace qvx::bench {
namespace {

struct Options {
  std::string data = QVX_DATA_DIR "/us-zipcodes.csv";
  int runs = 15;
  std::string qvxTool = QVX_TOOL_PATH;
  std::string sqliteCli = QVX_SQLITE3_CLI;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](const std::string& name) -> std::optional<std::string> {
      if (arg.rfind(name, 0) == 0) return arg.substr(name.size());
      return std::nullopt;
    };
    if (auto v = value("--data=")) {
      options.data = *v;
    } else if (auto v = value("--runs=")) {
      options.runs = std::max(1, std::atoi(v->c_str()));
    } else if (auto v = value("--qvx-tool=")) {
      options.qvxTool = *v;
    } else if (auto v = value("--sqlite3=")) {
      options.sqliteCli = *v;
    } else {
      std::cerr << "unknown option " << arg << "\n";
      std::exit(2);
    }
  }
  return options;
}

// The program's path when it can be run: absolute, or found on PATH.
std::optional<std::string> Executable(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos)
    return ::access(name.c_str(), X_OK) == 0 ? std::optional(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
  return std::nullopt;
}

// The instructions that command executes, counted by callgrind; nullopt when
// valgrind cannot be run or the count is not in its report.
std::optional<double> Instructions(const std::string& valgrind, const Command& command,
                                   const std::string& workDir) {
  const std::string report = workDir + "/callgrind.txt";
  std::vector<std::string> args = {valgrind, "--tool=callgrind",
                                   "--callgrind-out-file=" + workDir + "/callgrind.out"};
  args.insert(args.end(), command.argv.begin(), command.argv.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, report.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("Collected : ");
    if (at != std::string::npos) return std::strtod(line.c_str() + at + 12, nullptr);
  }
  return std::nullopt;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The data file's first row, its column names.
std::vector<std::string> HeaderOf(const std::string& path) {
  std::string error;
  auto reader = qvxhost::TableReader::open(path, &error);
  qvxhost::TableRow row;
  if (!reader || !reader->next(row)) throw std::runtime_error(path + ": no header " + error);
  return {row.fields().begin(), row.fields().end()};
}

// A CSV field as written: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Writes the zip, city and state columns of the CSV file from to the file to.
void WriteThreeColumns(const std::string& from, const std::string& to) {
  const std::vector<std::string> header = HeaderOf(from);
  std::size_t columns[3];
  const char* names[3] = {"zip", "city", "state"};
  for (int i = 0; i < 3; ++i) {
    const auto found = std::find(header.begin(), header.end(), names[i]);
    if (found == header.end()) throw std::runtime_error(from + ": no column " + names[i]);
    columns[i] = static_cast<std::size_t>(found - header.begin());
  }
  std::string error;
  auto reader = qvxhost::TableReader::open(from, &error);
  if (!reader) throw std::runtime_error(from + ": " + error);
  std::ofstream out(to);
  qvxhost::TableRow row;
  while (reader->next(row))
    for (int i = 0; i < 3; ++i)
      out << (columns[i] < row.size() ? CsvField(row[columns[i]]) : "") << (i < 2 ? ',' : '\n');
  if (!out || !reader->error().empty()) throw std::runtime_error("cannot write " + to);
}

// The SQLite table of every column of the header: the ZIP code as the key,
// the positions as numbers, any other column as text.
std::string CreateTableSql(const std::vector<std::string>& header) {
  std::string sql = "CREATE TABLE zip (";
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string& name = header[i];
    std::string quoted = "\"";
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    const char* type = name == "zip"                               ? " INTEGER PRIMARY KEY"
                       : name == "city" || name == "state"         ? " TEXT NOT NULL"
                       : name == "latitude" || name == "longitude" ? " REAL"
                                                                   : " TEXT";
    sql += (i > 0 ? ", " : "") + quoted + type;
  }
  return sql + ")";
}

struct Figures {
  double median = 0, lowest = 0, highest = 0;  // ms
};

Figures FiguresOf(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  const std::size_t n = seconds.size();
  const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
  return {median * 1e3, seconds.front() * 1e3, seconds.back() * 1e3};
}

// One data file: the two programs in turns, then their instructions.
void Measure(const Options& options, const std::string& tool, const std::string& sqlite,
             const std::string& data, const std::string& workDir, const std::string& title) {
  const std::string index = workDir + "/zips.qvx";
  const std::string companion = index + "geo";
  const std::string database = workDir + "/zips.db";
  const std::vector<std::string> header = HeaderOf(data);
  const Command qvxBuild{{tool, "build", data, index, "--date", "2018-10-27"}, {}};
  const Command sqliteImport{
      {sqlite, "-bail", database, CreateTableSql(header), ".import --csv --skip 1 " + data + " zip",
       "CREATE INDEX zip_state_city ON zip (state, city COLLATE NOCASE)",
       "CREATE INDEX zip_city ON zip (city COLLATE NOCASE)"},
      {}};
  const auto fresh = [&] {
    fs::remove(index);
    fs::remove(companion);
    fs::remove(database);
  };
  // Two untimed runs of each first: the files are in the page cache for both.
  std::vector<double> qvxCpu, sqliteCpu;
  bool wroteCompanion = false;
  for (int i = -2; i < options.runs; ++i) {
    fresh();
    const ProcessTime q = TimeCommand(qvxBuild);
    wroteCompanion = fs::exists(companion);
    fresh();
    const ProcessTime s = TimeCommand(sqliteImport);
    if (i < 0) continue;
    qvxCpu.push_back(q.cpu);
    sqliteCpu.push_back(s.cpu);
  }
  const Figures q = FiguresOf(qvxCpu);
  const Figures s = FiguresOf(sqliteCpu);
  std::cout << "\nWhole-process build of " << title << " (" << header.size() << " columns"
            << (wroteCompanion ? "; qvx writes the index and the geography file"
                               : "; qvx writes the index")
            << "): qvx build against sqlite3 .import\n"
            << "and two indexes (medians of " << options.runs
            << " runs with the lowest and highest, processor time of each process; instructions "
               "by callgrind)\n\n"
            << "| measure | qvx build | sqlite3 | qvx/SQLite (target <= 0.45) |\n"
            << "| --- | ---: | ---: | ---: |\n"
            << "| processor ms | " << Fixed(q.median, 1) << " (" << Fixed(q.lowest, 1) << "-"
            << Fixed(q.highest, 1) << ") | " << Fixed(s.median, 1) << " (" << Fixed(s.lowest, 1)
            << "-" << Fixed(s.highest, 1) << ") | " << Fixed(q.median / s.median, 2) << " |\n";
  if (const auto valgrind = Executable("valgrind")) {
    fresh();
    const auto qi = Instructions(*valgrind, qvxBuild, workDir);
    fresh();
    const auto si = Instructions(*valgrind, sqliteImport, workDir);
    if (qi && si)
      std::cout << "| instructions, millions | " << Fixed(*qi / 1e6, 1) << " | "
                << Fixed(*si / 1e6, 1) << " | " << Fixed(*qi / *si, 2) << " |\n";
  } else {
    std::cout << "(valgrind is not installed: no instruction counts)\n";
  }
  fresh();
}

int Run(const Options& options) {
  const auto tool = Executable(options.qvxTool);
  const auto sqlite = Executable(options.sqliteCli);
  if (!tool || !sqlite) {
    std::cerr << "qvx_build_bench needs the qvx tool and the sqlite3 shell\n";
    return 2;
  }
  const std::string data = fs::absolute(options.data).string();
  std::string pattern = (fs::temp_directory_path() / "qvx-build-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string workDir = pattern;
  int status = 0;
  try {
    Measure(options, *tool, *sqlite, data, workDir, data);
    const std::string threeColumns = workDir + "/zip-city-state.csv";
    WriteThreeColumns(data, threeColumns);
    Measure(options, *tool, *sqlite, threeColumns, workDir,
            "the zip, city and state columns of " + data);
  } catch (const std::exception& error) {
    std::cerr << "qvx_build_bench: " << error.what() << "\n";
    status = 1;
  }
  std::error_code ignored;
  fs::remove_all(workDir, ignored);
  return status;
}

}  // namespace
}  // namespace qvx::bench

int main(int argc, char** argv) { return qvx::bench::Run(qvx::bench::ParseOptions(argc, argv)); }
