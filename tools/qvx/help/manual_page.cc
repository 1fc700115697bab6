/*
 * Builds the manual page as one string by walking the CLI11 app: its commands, then the options of
 * each, then fixed sections. Plain text goes through roff() once on its way out, and bold() and
 * italic() do that themselves before adding font codes. The line breaks written between pieces are
 * part of the markup, because roff reads requests and tagged paragraphs line by line. Only const
 * access to the app is used, so the page can be made without parsing a command line.
 */
#include "help/manual_page.h"

#include <sstream>
#include <vector>

#include "help/usage_formatter.h"
#include "host/info/index_locator.h"

namespace qvxtool {
namespace {

// Text made safe for roff: a backslash printed as itself, a minus sign as a
// minus sign (what a reader copies into a shell), and no line taken for a
// request.
std::string roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // A dot or an apostrophe starts a request only at the beginning of a line. The escape \& prints
  // nothing but takes that place, so ".qvx" becomes "\&.qvx". Only the first character of the
  // whole text is tested, not the start of later lines within it.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// The text is escaped before the font codes go around it; the other way round, their backslashes
// would be printed. For the same reason the result must not pass through roff() again.
std::string bold(const std::string& text) { return "\\fB" + roff(text) + "\\fR"; }
std::string italic(const std::string& text) { return "\\fI" + roff(text) + "\\fR"; }

// `-q, --quiet N` as the help lists it.
std::string optionHeading(const CLI::Option& option) {
  std::string names;
  for (const std::string& name : option.get_snames())
    names += (names.empty() ? "" : ", ") + bold("-" + name);
  for (const std::string& name : option.get_lnames())
    names += (names.empty() ? "" : ", ") + bold("--" + name);
  const std::string value = optionValueText(option);
  return value.empty() ? names : names + " " + italic(value);
}

// An option with both a positional and a dashed name counts as a dashed one, so it is listed once
// and not in both groups.
bool isPositional(const CLI::Option& option) {
  return option.get_positional() && !option.nonpositional();
}

// The options of app that the help lists, positionals first.
std::vector<const CLI::Option*> listedOptions(const CLI::App& app, bool positional) {
  // An empty group is how CLI11 hides an option from the help, so hidden ones stay out of the page
  // too.
  return app.get_options([positional](const CLI::Option* option) {
    return !option->get_group().empty() && isPositional(*option) == positional;
  });
}

// For build this gives: qvx [global options] build [options] INPUT... OUTPUT, with the font codes
// left out here.
std::string usageOf(const CLI::App& command) {
  std::string usage =
      bold("qvx") + " [" + italic("global options") + "] " + bold(command.get_name());
  if (!listedOptions(command, false).empty()) usage += " [" + italic("options") + "]";
  for (const CLI::Option* option : listedOptions(command, true))
    usage += " " + italic(positionalUsage(*option));
  return usage;
}

// .TP takes the next line as the tag and the text after it as the indented body, so heading and
// description must stay on separate lines.
void writeOptions(std::ostream& out, const CLI::App& app) {
  for (const CLI::Option* option : listedOptions(app, true))
    out << ".TP\n"
        << italic(positionalUsage(*option)) << "\n"
        << roff(option->get_description()) << "\n";
  for (const CLI::Option* option : listedOptions(app, false))
    out << ".TP\n" << optionHeading(*option) << "\n" << roff(option->get_description()) << "\n";
}

// The overload with a filter goes through every subcommand, while the one without arguments
// returns only those parsed. A subcommand without a name is an option group, not a command.
std::vector<const CLI::App*> commandsOf(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App* command) { return !command->get_name().empty(); });
}

void writeFiles(std::ostream& out) {
  out << ".SH FILES\n"
         "A lookup or check without "
      << bold("--index") << " and without " << bold("QVX_INDEX")
      << " reads the default index, the first of these that exists; both are named "
         "relative to the directory that holds the "
      << bold("qvx") << " executable, never the current directory:\n";
  // A place without a slash lies in the executable's own directory; one with a slash is described
  // as the installed index.
  for (const std::string& place : qvxhost::defaultIndexPlaces())
    out << ".TP\n"
        << italic("BINDIR/" + place) << "\n"
        << (place.find('/') == std::string::npos
                ? "beside the executable: the index a build tree makes next to the tool it built"
                : "the index an installed tool carries (for /usr/local/bin/qvx, "
                  "/usr/local/share/qvx/" +
                      std::string(qvxhost::kDefaultIndexName) + ")")
        << "\n";
}

// The exit statuses here are literal text, so a change in exit_status.h has to be repeated by
// hand. 130 is 128 plus 2, the number of SIGINT.
void writeStaticSections(std::ostream& out) {
  out << ".SH ENVIRONMENT\n"
         ".TP\n"
      << bold("QVX_INDEX") << "\n"
      << roff(
             "The index file to read when --index is not given. Unset or empty: the default "
             "index (see FILES).")
      << "\n"
         ".SH EXIT STATUS\n"
         ".TP\n0\nA lookup found its answer; a check found every row ok; build wrote the index.\n"
         ".TP\n1\nA lookup found nothing; a check found a row that is not ok; build found faults "
         "in the input or the library refused the data.\n"
         ".TP\n2\nA usage error or a bad argument, an index that cannot be opened, an input that "
         "cannot be read, or an output that cannot or will not be written.\n"
         ".TP\n130\nbuild was interrupted (Ctrl\\-C); its output is as it was before (128 plus "
         "the number of another signal that ended it).\n"
         ".SH EXAMPLES\n";
  // These strings are written out without roff(), so they carry their own escapes; roff() would
  // turn the backslash of \- into \e.
  const char* const examples[][2] = {
      {"qvx zip 90210", "BEVERLY HILLS, CA"},
      {"qvx city Beverly Hills CA", "the ZIP codes of the city, one per line"},
      {"qvx state-code \"new york\"", "NY"},
      {"qvx \\-\\-json zip 99999", "a JSON object that says the ZIP code was not found; exit 1"},
      {"qvx build data.csv zips.qvx \\-\\-date 2024\\-03\\-01",
       "an index of a table with zip, city and state columns"},
      {"qvx check customers.csv \\-\\-only\\-problems",
       "the rows of an address list that are not right, with the corrections"},
  };
  for (const auto& example : examples)
    out << ".TP\n\\fB" << example[0] << "\\fR\n" << example[1] << "\n";
}

}  // namespace

std::string manualPage(const CLI::App& app, const std::string& version) {
  std::ostringstream out;
  out << ".TH QVX 1 \"\" \"qvx " << roff(version) << "\" \"User Commands\"\n"
      << ".SH NAME\nqvx \\- offline United States ZIP code lookups\n"
      << ".SH SYNOPSIS\n";
  // Without .br, roff would fill the usage lines of all commands into one paragraph.
  for (const CLI::App* command : commandsOf(app)) out << usageOf(*command) << "\n.br\n";
  out << ".SH DESCRIPTION\n"
      << roff(
             "qvx builds ZIP code index files and answers lookups from them: the city and "
             "state of a ZIP code, the ZIP codes of a city or a state, the cities of a state, "
             "the states that have a city of a name, and the names and codes of the states. "
             "It also checks address lists row by row. Arguments may be typed without quotes: "
             "qvx city Beverly Hills CA. Every message starts with \"qvx: \".")
      << "\n.SH GLOBAL OPTIONS\n"
      << roff("They may stand before or after the command.") << "\n";
  writeOptions(out, app);
  out << ".SH COMMANDS\n";
  for (const CLI::App* command : commandsOf(app)) {
    // .PP keeps the description from running on in the same paragraph as the usage line.
    out << ".SS " << bold(command->get_name()) << "\n"
        << usageOf(*command) << "\n.PP\n"
        << roff(command->get_description()) << "\n";
    writeOptions(out, *command);
  }
  writeFiles(out);
  writeStaticSections(out);
  return out.str();
}

}  // namespace qvxtool
