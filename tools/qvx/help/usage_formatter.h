// usage_formatter.h: the help texts of qvx, with usage lines as a person
// writes them.
#ifndef QVX_TOOL_HELP_USAGE_FORMATTER_H
#define QVX_TOOL_HELP_USAGE_FORMATTER_H

#include <CLI/CLI.hpp>
#include <string>

namespace qvxtool {

// CLI11's own formatter marks a positional's count in its usage
// (`INPUT... OUTPUT...`, `ZIP(1x)`). A positional of qvx is named by the words
// it stands for (`INPUT... OUTPUT`, `CITY STATE`), so its usage is that name,
// in brackets when it may be left out, and its row in the list shows no type.
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_option_usage(const CLI::Option* option) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
};

// The usage words of a positional: its name, bracketed when not required.
std::string positionalUsage(const CLI::Option& option);

// The value an option takes as shown in the help (`YYYY-MM-DD`, `N`), or ""
// for a flag.
std::string optionValueText(const CLI::Option& option);

}  // namespace qvxtool

#endif  // QVX_TOOL_HELP_USAGE_FORMATTER_H
