// The manual page (`qvx --man`, installed as qvx.1) against the help: every
// command, argument and option that `--help` lists is in the page, under its
// own command; and the help's usage lines read as a person writes them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qvxtest {
namespace {

// The names a help lists, by section ("Options", "Positionals",
// "Subcommands"): the start of each entry row, before the two spaces that
// part it from its description (a long entry has its description on the next
// line, which starts with more than two spaces).
std::map<std::string, std::vector<std::string>> entriesOf(const std::string& help) {
  std::map<std::string, std::vector<std::string>> entries;
  std::string section;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == ':' && line[0] != ' ') {
      section = line.substr(0, line.size() - 1);
      continue;
    }
    if (section.empty() || line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
      continue;
    const std::string entry = line.substr(2, line.find("  ", 2) - 2);
    if (section != "Options") {
      entries[section].push_back(entry);
      continue;
    }
    // "-q,--quiet" and "--date YYYY-MM-DD": each name before the value.
    std::istringstream names(entry.substr(0, entry.find(' ')));
    for (std::string name; std::getline(names, name, ',');) entries[section].push_back(name);
  }
  return entries;
}

// The page as a reader sees it: roff's minus signs, fonts and escaped
// backslashes turned back into plain text.
std::string plainText(const std::string& roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
      continue;
    }
    const char next = roff[++i];
    if (next == '-') text += '-';
    if (next == 'e') text += '\\';
    if (next == 'f') ++i;  // \fB, \fI, \fR
  }
  return text;
}

// The part of the page from `heading` to the next heading of a command or
// section.
std::string sectionOf(const std::string& page, const std::string& heading) {
  const std::size_t start = page.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  std::size_t end = page.find("\n.S", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(ManualPage, NamesEveryCommandArgumentAndOptionOfTheHelp) {
  const ToolResult man = runTool({"--man"});
  ASSERT_EQ(man.status, 0) << man.err;
  ASSERT_EQ(man.out.rfind(".TH QVX 1 ", 0), 0u) << man.out.substr(0, 80);
  const std::string page = plainText(man.out);
  for (const char* heading : {".SH NAME", ".SH SYNOPSIS", ".SH GLOBAL OPTIONS", ".SH COMMANDS",
                              ".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS", ".SH EXAMPLES"})
    EXPECT_NE(page.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;

  const ToolResult help = runTool({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  const auto top = entriesOf(help.out);
  ASSERT_TRUE(top.count("Subcommands")) << help.out;
  ASSERT_TRUE(top.count("Options")) << help.out;
  const std::string global = sectionOf(page, ".SH GLOBAL OPTIONS");
  for (const std::string& option : top.at("Options"))
    EXPECT_NE(global.find(option), std::string::npos) << "global option " << option;

  const std::vector<std::string>& commands = top.at("Subcommands");
  for (const char* expected : {"build", "check", "zip", "city", "state-code", "info"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), expected), commands.end()) << expected;
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const ToolResult commandHelp = runTool({command, "--help"});
    ASSERT_EQ(commandHelp.status, 0) << commandHelp.err;
    const std::string section = sectionOf(page, ".SS " + command);
    ASSERT_FALSE(section.empty()) << "no section for the command";
    EXPECT_NE(sectionOf(page, ".SH SYNOPSIS").find("qvx [global options] " + command),
              std::string::npos);
    const auto entries = entriesOf(commandHelp.out);
    std::size_t listed = 0;
    for (const char* kind : {"Options", "Positionals"}) {
      if (!entries.count(kind)) continue;
      for (const std::string& name : entries.at(kind)) {
        ++listed;
        EXPECT_NE(section.find(name), std::string::npos) << kind << " " << name << "\n" << section;
      }
    }
    EXPECT_GT(listed, 0u) << commandHelp.out;  // --help at least: the parsing found the list
  }
}

TEST(ManualPage, FilesAndEnvironmentSayWhereTheIndexIsLookedFor) {
  const std::string page = plainText(runTool({"--man"}).out);
  const std::string files = sectionOf(page, ".SH FILES");
  const std::size_t beside = files.find("BINDIR/us-zipcodes.qvx");
  const std::size_t installed = files.find("BINDIR/../share/qvx/us-zipcodes.qvx");
  EXPECT_NE(beside, std::string::npos) << files;
  EXPECT_NE(installed, std::string::npos) << files;
  EXPECT_LT(beside, installed) << "the places in the order they are tried";
  EXPECT_NE(sectionOf(page, ".SH ENVIRONMENT").find("QVX_INDEX"), std::string::npos);
}

// CLI11 marks a positional's count in its usage (`INPUT... OUTPUT...`,
// `ZIP(1x)`); the tool's usage lines name the words instead.
TEST(Help, UsageLinesNameTheWordsAsAPersonWrites) {
  const std::pair<const char*, const char*> cases[] = {
      {"build", "Usage: qvx build [OPTIONS] INPUT... OUTPUT\n"},
      {"check", "Usage: qvx check [OPTIONS] [INPUT...]\n"},
      {"zip", "Usage: qvx zip [OPTIONS] ZIP\n"},
      {"city", "Usage: qvx city [OPTIONS] CITY STATE\n"},
      {"state-code", "Usage: qvx state-code [OPTIONS] NAME\n"},
  };
  for (const auto& [command, usage] : cases) {
    SCOPED_TRACE(command);
    const ToolResult help = runTool({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(usage), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("x)"), std::string::npos) << help.out;
  }
}

}  // namespace
}  // namespace qvxtest
