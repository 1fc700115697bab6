// manual_page.h: the manual page of qvx (`man qvx`), written from the same
// CLI11 tables that print `--help`, so the two cannot disagree on a command
// or an option.
#ifndef QVX_TOOL_HELP_MANUAL_PAGE_H
#define QVX_TOOL_HELP_MANUAL_PAGE_H

#include <CLI/CLI.hpp>
#include <string>

namespace qvxtool {

// The page in roff (man(7) macros): NAME, SYNOPSIS, DESCRIPTION, GLOBAL
// OPTIONS, COMMANDS (every subcommand of app with its arguments and every
// option), FILES (the default index's places, as the index locator searches
// them), ENVIRONMENT, EXIT STATUS and EXAMPLES.
// REQUIRES: app holds every option and subcommand of the tool.
std::string manualPage(const CLI::App& app, const std::string& version);

}  // namespace qvxtool

#endif  // QVX_TOOL_HELP_MANUAL_PAGE_H
