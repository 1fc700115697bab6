// qvx: builds ZIP code index files and answers lookups from them.
//
//   qvx build INPUT... OUTPUT [--date YYYY-MM-DD] [--on-duplicate error|first|last]
//             [--columns zip=N,city=N,state=N] [--no-header] [--format auto|geonames]
//             [--max-errors N] [--report FILE] [--skip-invalid] [--force] [--quiet]
//   qvx zip ZIP | city CITY STATE | state STATE | cities STATE | states-of CITY
//   qvx states | state-name CODE | state-code NAME | info
//
// Lookups read --index PATH, else $QVX_INDEX, else the default index installed
// with the tool, and take --json.
#include <CLI/CLI.hpp>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "build_command.h"
#include "exit_status.h"
#include "info_command.h"
#include "query_commands.h"

#ifndef QVX_VERSION
// Used when the build defines no version; --version then prints "qvx unknown".
#define QVX_VERSION "unknown"
#endif

namespace {

using qvxtool::Answer;
using qvxtool::OpenIndex;
using qvxtool::QueryOptions;

// One query subcommand: its name, help, positional arguments and lookup.
struct QuerySpec {
  const char* name;
  const char* help;
  // The number of pairs sets how many texts run receives, in this order.
  std::vector<std::pair<const char*, const char*>> arguments;  // name, help
  std::function<Answer(OpenIndex&, const std::vector<std::string>&)> run;
};

// An entry here is enough to register a query, because main builds both the parser and the
// dispatch from this list. The lambdas index their texts without checking, so one must read no
// more than its entry lists: city lists two and reads a[0] and a[1].
std::vector<QuerySpec> querySpecs() {
  using A = const std::vector<std::string>&;
  return {
      {"zip",
       "The city and state of a ZIP code",
       {{"ZIP", "five-digit ZIP code"}},
       [](OpenIndex& i, A a) { return qvxtool::zipQuery(i, a[0]); }},
      {"city",
       "The ZIP codes of a city",
       {{"CITY", "city name"}, {"STATE", "state code or name"}},
       [](OpenIndex& i, A a) { return qvxtool::cityQuery(i, a[0], a[1]); }},
      {"state",
       "The ZIP codes of a state",
       {{"STATE", "state code or name"}},
       [](OpenIndex& i, A a) { return qvxtool::stateQuery(i, a[0]); }},
      {"cities",
       "The cities of a state",
       {{"STATE", "state code or name"}},
       [](OpenIndex& i, A a) { return qvxtool::citiesQuery(i, a[0]); }},
      {"states-of",
       "The states that have a city of this name",
       {{"CITY", "city name"}},
       [](OpenIndex& i, A a) { return qvxtool::statesOfQuery(i, a[0]); }},
      {"states",
       "Every state code in the index",
       {},
       [](OpenIndex& i, A) { return qvxtool::statesQuery(i); }},
      {"state-name",
       "The name of a state code",
       {{"CODE", "two-letter state code"}},
       [](OpenIndex& i, A a) { return qvxtool::stateNameQuery(i, a[0]); }},
      {"state-code",
       "The code of a state name",
       {{"NAME", "state name"}},
       [](OpenIndex& i, A a) { return qvxtool::stateCodeQuery(i, a[0]); }},
      {"info",
       "The data date, table sizes, file size and model size of the index",
       {},
       [](OpenIndex& i, A) { return qvxtool::infoQuery(i); }},
  };
}

}  // namespace

// Works in three steps: describe the command line, parse it, then run the subcommand that was
// given. The options are bound to local variables by reference, so those variables must stay in
// place until parse has filled them.
int main(int argc, char** argv) {
  CLI::App app{"qvx: offline United States ZIP code lookups"};
  app.set_version_flag("--version", std::string("qvx ") + QVX_VERSION);
  app.require_subcommand(1);
  // --index may stand before or after the subcommand.
  app.fallthrough();
  // One set of options serves all the query subcommands, since a run has just one subcommand.
  QueryOptions queryOptions;
  app.add_option("--index", queryOptions.indexOption,
                 "Index file to read (default: $QVX_INDEX, else the installed index)");

  qvxtool::BuildOptions buildOptions;
  // Subcommands copy the fallthrough setting from app when they are added, so it has to be set
  // before this point.
  CLI::App* build = app.add_subcommand(
      "build", "Build an index file from one or more ZIP code tables (CSV, TSV, GeoNames)");
  // Inputs and output arrive as one list, since only its place at the end marks the output.
  std::vector<std::string> buildFiles;
  // At least two names are required, so taking the output off the end still leaves an input.
  build
      ->add_option("INPUT... OUTPUT", buildFiles,
                   "The tables to read (- for standard input), then the index file to write")
      ->required()
      ->expected(2, CLI::detail::expected_max_vector_size);
  build->add_option("--date", buildOptions.date,
                    "Date of the data, YYYY-MM-DD (default: the newest modification date of "
                    "the input files)");
  // The keys must match the names that the option's check accepts below, since at() throws for a
  // name that is absent.
  const std::map<std::string, qvxtool::DuplicatePolicy> policies = {
      {"error", qvxtool::DuplicatePolicy::kError},
      {"first", qvxtool::DuplicatePolicy::kFirst},
      {"last", qvxtool::DuplicatePolicy::kLast}};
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
  // auto leaves mapping.format at its default; only geonames changes it, after parsing.
  std::string format = "auto";
  build
      ->add_option("--format", format,
                   "geonames: a GeoNames postal code file (no header, 12 tab-separated "
                   "columns); auto (the default) recognises it")
      ->check(CLI::IsMember({"auto", "geonames"}))
      ->option_text("auto|geonames");
  // 0 is accepted; the parser refuses a negative number.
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

  const std::vector<QuerySpec> specs = querySpecs();
  // Sized in full before any option is bound: add_option keeps a reference to each string, and a
  // later resize could leave it dangling.
  std::vector<std::vector<std::string>> arguments(specs.size());
  std::vector<CLI::App*> commands;
  // specs, arguments and commands share the index s, which lets the loop after parsing go from a
  // parsed command to its lookup and texts.
  for (std::size_t s = 0; s < specs.size(); ++s) {
    CLI::App* command = app.add_subcommand(specs[s].name, specs[s].help);
    arguments[s].resize(specs[s].arguments.size());
    for (std::size_t a = 0; a < specs[s].arguments.size(); ++a)
      command
          ->add_option(specs[s].arguments[a].first, arguments[s][a], specs[s].arguments[a].second)
          ->required();
    command->add_flag("--json", queryOptions.json, "Print the answer as JSON");
    commands.push_back(command);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Requests for help or the version also arrive as a ParseError, with status 0, and exit prints
    // their text. The library's other codes are all folded into kExitUsage.
    const int status = app.exit(error);
    return status == 0 ? qvxtool::kExitOk : qvxtool::kExitUsage;
  }

  if (build->parsed()) {
    buildOptions.onDuplicate = policies.at(onDuplicate);
    // The last name must be taken off before the rest is moved: "a.csv b.csv out" gives the output
    // out and the inputs a.csv and b.csv.
    buildOptions.output = buildFiles.back();
    buildFiles.pop_back();
    buildOptions.inputs = std::move(buildFiles);
    if (format == "geonames") buildOptions.mapping.format = qvxinput::TableFormat::kGeoNames;
    return qvxtool::runBuild(buildOptions);
  }
  // The lambda joins the chosen lookup with its texts, so runQuery needs to supply only the index.
  for (std::size_t s = 0; s < specs.size(); ++s)
    if (commands[s]->parsed())
      return qvxtool::runQuery(queryOptions,
                               [&](OpenIndex& index) { return specs[s].run(index, arguments[s]); });
  // require_subcommand already turns away a command line without a subcommand, so this is only a
  // fallback.
  return qvxtool::kExitUsage;
}
