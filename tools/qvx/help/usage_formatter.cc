/*
 * Supplies the words for arguments and values that both the help and the manual page print, so the
 * two read alike.
 */
#include "help/usage_formatter.h"

namespace qvxtool {

std::string positionalUsage(const CLI::Option& option) {
  const std::string name = option.get_name(true, false);
  return option.get_required() ? name : "[" + name + "]";
}

std::string optionValueText(const CLI::Option& option) {
  // A text set with option_text wins over the type name: --date shows YYYY-MM-DD.
  if (!option.get_option_text().empty()) return option.get_option_text();
  // Type size 0 marks a flag, which takes no value.
  if (option.get_type_size() == 0) return "";
  return option.get_type_name();
}

std::string UsageFormatter::make_option_usage(const CLI::Option* option) const {
  return positionalUsage(*option);
}

std::string UsageFormatter::make_option_opts(const CLI::Option* option) const {
  if (option->get_positional() && !option->nonpositional()) return "";
  const std::string value = optionValueText(*option);
  return value.empty() ? "" : " " + value;
}

}  // namespace qvxtool
