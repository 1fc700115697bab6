/*
 * Lays a check result out as extra table columns: one function picks headings that do not clash
 * with the input's, another gives the values in the same order.
 */
#include "host/check/verdict_columns.h"

#include <algorithm>

namespace qvxhost {
namespace {

constexpr std::array<std::string_view, kVerdictColumns> kNames = {
    "status", "reason", "zip_expected", "city_expected", "state_expected", "suggestion"};

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

const std::array<std::string_view, kVerdictColumns>& verdictFieldNames() { return kNames; }

std::array<std::string, kVerdictColumns> verdictColumnNames(
    std::span<const std::string> inputNames) {
  // Names are compared without letter case, as a spreadsheet or a data frame
  // reader may fold it.
  std::vector<std::string> taken;
  for (const std::string& name : inputNames) taken.push_back(lowerCase(name));
  std::string prefix = "check_";
  std::array<std::string, kVerdictColumns> names;
  // One clash changes the prefix of the whole set, so the names stay alike: an input column
  // Check_Status turns check_ into check__ for all of them. The loop ends because the input names
  // are finite and the prefix keeps growing.
  for (;;) {
    bool collides = false;
    for (std::size_t i = 0; i < kVerdictColumns; ++i) {
      names[i] = prefix + std::string(kNames[i]);
      collides = collides || std::find(taken.begin(), taken.end(), names[i]) != taken.end();
    }
    if (!collides) return names;
    prefix += '_';
  }
}

std::array<std::string_view, kVerdictColumns> verdictValues(const CheckResult& result) {
  // The order must match kNames. The texts are views into result, which must outlive the array.
  return {verdictName(result.verdict), result.reason,        result.zipExpected,
          result.cityExpected,         result.stateExpected, result.suggestion};
}

}  // namespace qvxhost
