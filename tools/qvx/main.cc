// qvx: builds ZIP code index files and answers lookups from them.
//
//   qvx build INPUT... OUTPUT [--date YYYY-MM-DD] [--on-duplicate error|first|last]
//             [--columns zip=N,city=N,state=N] [--no-header] [--format auto|geonames]
//             [--max-errors N] [--report FILE] [--skip-invalid] [--force] [--quiet]
//   qvx zip ZIP | city CITY STATE | state STATE | cities STATE | states-of CITY
//   qvx states | state-name CODE | state-code NAME | info
//   qvx check [INPUT...] [--columns ...] [--no-header] [--json] [--only-problems] [--fix]
//   qvx serve [--listen HOST:PORT] [--threads N] [--cors ORIGIN] [--access-log FILE] [--max-body N]
//
// Lookups read --index PATH, else $QVX_INDEX, else the default index installed
// with the tool, and take --json. Their arguments may be typed unquoted:
// `qvx city Beverly Hills CA`. Every message starts with "qvx: ".
//
// A new command is one row of lookupCommands (a lookup) or one more subcommand
// set up beside `build`.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "build/build_command.h"
#include "check/check_command.h"
#include "command_suggestion.h"
#include "exit_status.h"
#include "help/manual_page.h"
#include "help/usage_formatter.h"
#include "host/answers/geo_answers.h"
#include "info/info_command.h"
#include "query/query_session.h"
#include "serve/serve_command.h"

#ifndef QVX_VERSION
#define QVX_VERSION "unknown"
#endif

namespace {

using qvxtool::Answer;
using qvxtool::OpenIndex;
using qvxtool::QueryOptions;
using qvxtool::Words;

// One query subcommand: its name, help, the words it takes and its lookup.
struct LookupCommand {
  const char* name;
  const char* help;
  const char* words;  // the words' name in the usage; nullptr when it takes none
  const char* wordsHelp;
  int minWords;
  int maxWords;  // kAnyWords: no limit
  std::function<Answer(OpenIndex&, const Words&)> run;
};

constexpr int kAnyWords = CLI::detail::expected_max_vector_size;

std::vector<LookupCommand> lookupCommands(const qvxhost::GeoOptions& geo) {
  return {
      {"zip", "The city and state of a ZIP code", "ZIP",
       "ZIP code: 90210, 2134 (read as 02134), 90210-1234, 90210 1234 or 902101234", 1, 2,
       qvxhost::zipQuery},
      {"city", "The ZIP codes of a city", "CITY STATE",
       "city name, then the state code or name (the last word, or the state name the words end "
       "with)",
       2, kAnyWords, qvxhost::cityQuery},
      {"state", "The ZIP codes of a state", "STATE", "state code or name", 1, kAnyWords,
       qvxhost::stateQuery},
      {"cities", "The cities of a state", "STATE", "state code or name", 1, kAnyWords,
       qvxhost::citiesQuery},
      {"states-of", "The states that have a city of this name", "CITY", "city name", 1, kAnyWords,
       qvxhost::statesOfQuery},
      {"states", "Every state code in the index", nullptr, nullptr, 0, 0,
       [](OpenIndex& i, const Words&) { return qvxhost::statesQuery(i); }},
      {"state-name", "The name of a state code", "CODE", "two-letter state code", 1, kAnyWords,
       qvxhost::stateNameQuery},
      {"state-code", "The code of a state name", "NAME", "state name", 1, kAnyWords,
       qvxhost::stateCodeQuery},
      {"info", "The data date, table sizes, file size and model size of the index", nullptr,
       nullptr, 0, 0, [](OpenIndex& i, const Words&) { return qvxtool::infoQuery(i); }},
      {"distance", "The great-circle distance between two ZIP codes", "ZIP ZIP", "two ZIP codes", 2,
       2, [&geo](OpenIndex& i, const Words& w) { return qvxhost::distanceQuery(i, w, geo); }},
      {"near", "The ZIP codes within --radius of a ZIP code or of --point, nearest first", "ZIP",
       "the ZIP code at the centre (or give --point)", 0, 1,
       [&geo](OpenIndex& i, const Words& w) { return qvxhost::nearQuery(i, w, geo); }},
      {"nearest", "The -k ZIP codes nearest to a point, nearest first", "POINT",
       "the point, in decimal degrees: 34.09,-118.41", 1, 1,
       [&geo](OpenIndex& i, const Words& w) { return qvxhost::nearestQuery(i, w, geo); }},
      {"county", "The county of a ZIP code", "ZIP", "ZIP code", 1, 2, qvxhost::countyQuery},
      {"county-zips", "The ZIP codes of a county", "STATE COUNTY",
       "state code, then the county's name or FIPS code (3 or 5 digits)", 2, kAnyWords,
       qvxhost::countyZipsQuery},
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
  // Before any subcommand is added: each takes its parent's formatter.
  app.formatter(std::make_shared<qvxtool::UsageFormatter>());
  app.set_version_flag("--version", std::string("qvx ") + QVX_VERSION);
  app.require_subcommand(1);
  // --index and --json may stand before or after the subcommand.
  app.fallthrough();
  QueryOptions queryOptions;
  app.add_option("--index", queryOptions.indexOption,
                 "Index file to read (default: $QVX_INDEX, else the installed index)")
      ->option_text("PATH");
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
  build
      ->add_option("--date", buildOptions.date,
                   "Date of the data (default: the newest modification date of the input files)")
      ->option_text("YYYY-MM-DD");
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
  build
      ->add_option("--columns", buildOptions.mapping.columns,
                   "Map columns by number (from 1), e.g. zip=2,city=3,state=5[,zip_state=6]")
      ->option_text("zip=N,city=N,state=N");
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
  build
      ->add_option("--source", buildOptions.sources,
                   "A source of the data, listed with its rows in the geography file: "
                   "NAME|YYYY-MM-DD|LICENCE|CREDIT (repeatable; NAME as in a source column)")
      ->option_text("TEXT");
  build->add_flag("--skip-invalid", buildOptions.skipInvalid,
                  "Build the index from the good rows and leave out the rows with faults");
  build->add_flag("--force", buildOptions.force,
                  "Write over OUTPUT even when it is an input or a file that is not an index");
  build->add_flag("-q,--quiet", buildOptions.quiet, "Print nothing but errors");

  qvxtool::CheckOptions checkOptions;
  CLI::App* check = app.add_subcommand(
      "check", "Check address lists: the verdict on each row's ZIP code, city and state");
  check->add_option("INPUT...", checkOptions.inputs,
                    "CSV or TSV files with zip, city and state columns (default: standard input)");
  check
      ->add_option("--columns", checkOptions.columns,
                   "Columns by number, e.g. zip=2,city=3,state=5 (as for build)")
      ->option_text("zip=N,city=N,state=N");
  check->add_flag("--no-header", checkOptions.noHeader, "The first row is data, not a header");
  check->add_flag("--json", checkOptions.json, "Write one JSON object per row instead of CSV");
  check->add_flag("--only-problems", checkOptions.onlyProblems, "Leave out the rows that are ok");
  check->add_flag(
      "--fix", checkOptions.fix,
      "Write the corrections into the ZIP code, city and state columns of fixable rows");

  qvxtool::ServeOptions serveOptions;
  CLI::App* serve = app.add_subcommand(
      "serve", "Answer the lookups and list checks over HTTP, with a page for people");
  serve->add_option("--listen", serveOptions.listen,
                    "HOST:PORT to listen on (default 127.0.0.1:8080; port 0 picks a free one)");
  serve->add_option("--threads", serveOptions.threads, "Threads answering requests (default 4)")
      ->check(CLI::Range(1, 256));
  serve->add_option("--cors", serveOptions.cors,
                    "Let pages of this origin call the service (repeatable; default none)");
  serve->add_option("--access-log", serveOptions.accessLog, "Append one line per request here");
  serve->add_option("--max-body", serveOptions.maxBody,
                    "Largest request body in bytes (default 64 MB)");

  qvxhost::GeoOptions geoOptions;
  const std::vector<LookupCommand> specs = lookupCommands(geoOptions);
  std::vector<Words> words(specs.size());
  std::vector<CLI::App*> commands;
  for (std::size_t s = 0; s < specs.size(); ++s) {
    CLI::App* command = app.add_subcommand(specs[s].name, specs[s].help);
    if (specs[s].words != nullptr) {
      CLI::Option* option = command->add_option(specs[s].words, words[s], specs[s].wordsHelp)
                                ->expected(specs[s].minWords, specs[s].maxWords);
      if (specs[s].minWords > 0) option->required();
    }
    const std::string name = specs[s].name;
    if (name == "distance" || name == "near" || name == "nearest")
      command->add_flag("--km", geoOptions.kilometres, "Distances in kilometres, not miles");
    if (name == "near") {
      command->add_option("--radius", geoOptions.radius, "The radius, in miles (or km)")
          ->required()
          ->check(CLI::NonNegativeNumber);
      command->add_option("--point", geoOptions.point, "The centre as LAT,LON instead of a ZIP");
    }
    if (name == "nearest")
      command->add_option("-k", geoOptions.k, "How many ZIP codes (default 1)")
          ->check(CLI::PositiveNumber);
    commands.push_back(command);
  }

  // The manual page, from the same tables as the help; not in the help, as
  // only the build asks for it.
  if (argc == 2 && std::string(argv[1]) == "--man") {
    std::fputs(qvxtool::manualPage(app, QVX_VERSION).c_str(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? qvxtool::kExitOk
                                                                : qvxtool::kExitUsage;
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
  if (serve->parsed()) return qvxtool::runServe(queryOptions, serveOptions);
  for (std::size_t s = 0; s < specs.size(); ++s)
    if (commands[s]->parsed())
      return qvxtool::runQuery(queryOptions,
                               [&](OpenIndex& index) { return specs[s].run(index, words[s]); });
  return qvxtool::kExitUsage;
}
