// qvx: builds ZIP code index files and answers lookups from them.
//
//   qvx build INPUT... OUTPUT [--date YYYY-MM-DD] [--on-duplicate error|first|last]
//             [--columns zip=N,city=N,state=N] [--no-header] [--format auto|geonames]
//             [--max-errors N] [--report FILE] [--skip-invalid] [--force] [--quiet]
//   qvx zip ZIP | city CITY STATE | state STATE | cities STATE | states-of CITY
//   qvx states | state-name CODE | state-code NAME | info
//   qvx check [INPUT...] [--columns ...] [--no-header] [--json] [--only-problems] [--fix]
//
// Lookups read --index PATH, else $QVX_INDEX, else the default index installed
// with the tool, and take --json. Their arguments may be typed unquoted:
// `qvx city Beverly Hills CA`. Every message starts with "qvx: ".
//
// A new command is one row of querySpecs (a lookup) or one more subcommand
// set up beside `build`.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "build/build_command.h"
#include "check/check_command.h"
#include "command_suggestion.h"
#include "exit_status.h"
#include "info/info_command.h"
#include "query/query_commands.h"

#ifndef QVX_VERSION
#define QVX_VERSION "unknown"
#endif

namespace {

using qvxtool::Answer;
using qvxtool::OpenIndex;
using qvxtool::QueryOptions;
using qvxtool::Words;

// One query subcommand: its name, help, the words it takes and its lookup.
struct QuerySpec {
  const char* name;
  const char* help;
  const char* words;  // the words' name in the usage; nullptr when it takes none
  const char* wordsHelp;
  int minWords;
  int maxWords;  // kAnyWords: no limit
  std::function<Answer(OpenIndex&, const Words&)> run;
};

constexpr int kAnyWords = CLI::detail::expected_max_vector_size;

std::vector<QuerySpec> querySpecs() {
  return {
      {"zip", "The city and state of a ZIP code", "ZIP",
       "ZIP code: 90210, 2134 (read as 02134), 90210-1234, 90210 1234 or 902101234", 1, 2,
       qvxtool::zipQuery},
      {"city", "The ZIP codes of a city", "CITY STATE",
       "city name, then the state code or name (the last word, or the state name the words end "
       "with)",
       2, kAnyWords, qvxtool::cityQuery},
      {"state", "The ZIP codes of a state", "STATE", "state code or name", 1, kAnyWords,
       qvxtool::stateQuery},
      {"cities", "The cities of a state", "STATE", "state code or name", 1, kAnyWords,
       qvxtool::citiesQuery},
      {"states-of", "The states that have a city of this name", "CITY", "city name", 1, kAnyWords,
       qvxtool::statesOfQuery},
      {"states", "Every state code in the index", nullptr, nullptr, 0, 0,
       [](OpenIndex& i, const Words&) { return qvxtool::statesQuery(i); }},
      {"state-name", "The name of a state code", "CODE", "two-letter state code", 1, kAnyWords,
       qvxtool::stateNameQuery},
      {"state-code", "The code of a state name", "NAME", "state name", 1, kAnyWords,
       qvxtool::stateCodeQuery},
      {"info", "The data date, table sizes, file size and model size of the index", nullptr,
       nullptr, 0, 0, [](OpenIndex& i, const Words&) { return qvxtool::infoQuery(i); }},
  };
}

// The first word of the command line that is not an option or the value of
// one of app's own options (--index PATH): the subcommand a person meant.
// Empty when there is none.
std::string typedCommand(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> takesValue;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_expected_min() == 0) continue;  // a flag
    for (const std::string& name : option->get_lnames()) takesValue.push_back("--" + name);
    for (const std::string& name : option->get_snames()) takesValue.push_back("-" + name);
  }
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return i + 1 < argc ? argv[i + 1] : "";
    if (std::find(takesValue.begin(), takesValue.end(), word) != takesValue.end()) {
      ++i;
      continue;
    }
    if (!word.empty() && word[0] == '-') continue;
    return word;
  }
  return "";
}

bool asksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h" || word == "--version") return true;
  }
  return false;
}

// A usage error in the tool's own words, the way every message of the tool
// reads.
int usageError(const std::string& message) {
  std::fprintf(stderr, "qvx: %s\nqvx: run 'qvx --help' for the commands and their arguments\n",
               message.c_str());
  return qvxtool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"qvx: offline United States ZIP code lookups", "qvx"};
  app.set_version_flag("--version", std::string("qvx ") + QVX_VERSION);
  app.require_subcommand(1);
  // --index and --json may stand before or after the subcommand.
  app.fallthrough();
  QueryOptions queryOptions;
  app.add_option("--index", queryOptions.indexOption,
                 "Index file to read (default: $QVX_INDEX, else the installed index)");
  app.add_flag("--json", queryOptions.json,
               "Print every answer, a failed lookup included, as one JSON object");

  qvxtool::BuildOptions buildOptions;
  CLI::App* build = app.add_subcommand(
      "build", "Build an index file from one or more ZIP code tables (CSV, TSV, GeoNames)");
  std::vector<std::string> buildFiles;
  build
      ->add_option("INPUT... OUTPUT", buildFiles,
                   "The tables to read (- for standard input), then the index file to write")
      ->required()
      ->expected(2, CLI::detail::expected_max_vector_size);
  build->add_option("--date", buildOptions.date,
                    "Date of the data, YYYY-MM-DD (default: the newest modification date of "
                    "the input files)");
  const std::map<std::string, qvxhost::DuplicatePolicy> policies = {
      {"error", qvxhost::DuplicatePolicy::kError},
      {"first", qvxhost::DuplicatePolicy::kFirst},
      {"last", qvxhost::DuplicatePolicy::kLast}};
  std::string onDuplicate = "error";
  build
      ->add_option("--on-duplicate", onDuplicate,
                   "A ZIP code on several rows: error (the default), or keep the first or the last")
      ->check(CLI::IsMember({"error", "first", "last"}))
      ->option_text("error|first|last");
  build->add_option("--columns", buildOptions.mapping.columns,
                    "Map columns by number (from 1), e.g. zip=2,city=3,state=5[,zip_state=6]");
  build->add_flag("--no-header", buildOptions.mapping.noHeader,
                  "The first line is data, not a header (use with --columns)");
  std::string format = "auto";
  build
      ->add_option("--format", format,
                   "geonames: a GeoNames postal code file (no header, 12 tab-separated "
                   "columns); auto (the default) recognises it")
      ->check(CLI::IsMember({"auto", "geonames"}))
      ->option_text("auto|geonames");
  build
      ->add_option("--max-errors", buildOptions.maxErrors,
                   "Show at most N faults in detail (default 20); every kind is counted")
      ->check(CLI::NonNegativeNumber)
      ->option_text("N");
  build
      ->add_option("--report", buildOptions.report,
                   "Write every bad row (file, line, faults, the row) to this CSV file")
      ->option_text("FILE");
  build->add_flag("--skip-invalid", buildOptions.skipInvalid,
                  "Build the index from the good rows and leave out the rows with faults");
  build->add_flag("--force", buildOptions.force,
                  "Write over OUTPUT even when it is an input or a file that is not an index");
  build->add_flag("-q,--quiet", buildOptions.quiet, "Print nothing but errors");

  qvxtool::CheckOptions checkOptions;
  CLI::App* check = app.add_subcommand(
      "check", "Check address lists: the verdict on each row's ZIP code, city and state");
  check->add_option("INPUT", checkOptions.inputs,
                    "CSV or TSV files with zip, city and state columns (default: standard input)");
  check->add_option("--columns", checkOptions.columns,
                    "Columns by number, e.g. zip=2,city=3,state=5 (as for build)");
  check->add_flag("--no-header", checkOptions.noHeader, "The first row is data, not a header");
  check->add_flag("--json", checkOptions.json, "Write one JSON object per row instead of CSV");
  check->add_flag("--only-problems", checkOptions.onlyProblems, "Leave out the rows that are ok");
  check->add_flag(
      "--fix", checkOptions.fix,
      "Write the corrections into the ZIP code, city and state columns of fixable rows");

  const std::vector<QuerySpec> specs = querySpecs();
  std::vector<Words> words(specs.size());
  std::vector<CLI::App*> commands;
  for (std::size_t s = 0; s < specs.size(); ++s) {
    CLI::App* command = app.add_subcommand(specs[s].name, specs[s].help);
    if (specs[s].words != nullptr)
      command->add_option(specs[s].words, words[s], specs[s].wordsHelp)
          ->required()
          ->expected(specs[s].minWords, specs[s].maxWords);
    commands.push_back(command);
  }

  // A mistyped or missing command is named before CLI11 sees the line, so
  // the message says which command was meant.
  if (!asksForHelpOrVersion(argc, argv)) {
    const std::string typed = typedCommand(app, argc, argv);
    if (typed.empty()) {
      std::fputs(app.help().c_str(), stderr);
      return qvxtool::kExitUsage;
    }
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    if (std::find(names.begin(), names.end(), typed) == names.end()) {
      const std::string nearest = qvxtool::nearestName(typed, names);
      return usageError("unknown command '" + typed + "'" +
                        (nearest.empty() ? "" : "; did you mean '" + nearest + "'?"));
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end the parse with status 0; CLI11 prints them.
    if (error.get_exit_code() == 0) return app.exit(error) == 0 ? qvxtool::kExitOk : 2;
    return usageError(error.what());
  }

  if (build->parsed()) {
    buildOptions.onDuplicate = policies.at(onDuplicate);
    buildOptions.output = buildFiles.back();
    buildFiles.pop_back();
    buildOptions.inputs = std::move(buildFiles);
    if (format == "geonames") buildOptions.mapping.format = qvxhost::TableFormat::kGeoNames;
    return qvxtool::runBuild(buildOptions);
  }
  if (check->parsed()) return qvxtool::runCheck(queryOptions, checkOptions);
  for (std::size_t s = 0; s < specs.size(); ++s)
    if (commands[s]->parsed())
      return qvxtool::runQuery(queryOptions,
                               [&](OpenIndex& index) { return specs[s].run(index, words[s]); });
  return qvxtool::kExitUsage;
}
