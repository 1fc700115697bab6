/*
 * Turns parsed rows into records fit for an index, collecting faults instead of stopping at the
 * first. validateRows maps the header to column positions, checks the data rows one by one, then
 * applies the duplicate policy and the state check to the records that passed. These steps append
 * to one shared problem list, which is sorted by line at the end. A header fault ends the work
 * early, because the row checks depend on the positions it gives.
 */
#include "input_validation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace qvxtool {
namespace {

constexpr std::array<std::string_view, 4> kColumnNames = {"zip", "city", "state", "zip_state"};
// The values index both kColumnNames and ColumnMap::position, so the two lists must keep the same
// order.
enum Column { kZip, kCity, kState, kZipState };

std::string trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool isFiveDigits(std::string_view text) {
  return text.size() == 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isTwoLetters(std::string_view text) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return text.size() == 2 && isLetter(text[0]) && isLetter(text[1]);
}

// Column positions named by the header; nullopt for an absent column.
struct ColumnMap {
  std::array<std::optional<std::size_t>, kColumnNames.size()> position;
};

ColumnMap mapColumns(const CsvRow& header, std::vector<InputProblem>& problems) {
  ColumnMap map;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string name = lowerCase(trimmed(header.fields[i]));
    for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
      if (name != kColumnNames[c]) continue;
      if (map.position[c])
        problems.push_back({header.line, "the header names the column '" + name + "' twice"});
      else
        map.position[c] = i;
    }
  }
  // zip_state is left out because checkRow falls back to the city's state.
  for (const Column c : {kZip, kCity, kState})
    if (!map.position[c])
      problems.push_back(
          {header.line, "the header names no '" + std::string(kColumnNames[c]) + "' column"});
  return map;
}

// Checks one data row; appends its faults and returns the record when it has none.
std::optional<InputRecord> checkRow(const CsvRow& row, const ColumnMap& map,
                                    std::vector<InputProblem>& problems) {
  std::string missing;
  // A column is missing when the row is too short: with state at position 2, a row of two fields
  // fails as 2 >= 2. All such columns go into one message.
  for (std::size_t c = 0; c < kColumnNames.size(); ++c)
    if (map.position[c] && *map.position[c] >= row.fields.size())
      missing += (missing.empty() ? "'" : ", '") + std::string(kColumnNames[c]) + "'";
  // The field lambda below indexes without a bounds check, so a short row must stop here.
  if (!missing.empty()) {
    problems.push_back({row.line, "missing column " + missing});
    return std::nullopt;
  }
  const auto field = [&](Column c) { return trimmed(row.fields[*map.position[c]]); };

  InputRecord record;
  record.line = row.line;
  record.zip = field(kZip);
  record.city = field(kCity);
  record.state = field(kState);
  record.zipState = map.position[kZipState] ? field(kZipState) : std::string();
  // problems also holds the faults of earlier rows, so growth from this point, not emptiness,
  // tells whether this row failed.
  const std::size_t before = problems.size();
  if (!isFiveDigits(record.zip))
    problems.push_back({row.line, "ZIP code '" + record.zip + "' is not five digits"});
  if (record.city.empty()) problems.push_back({row.line, "empty city"});
  if (!isTwoLetters(record.state))
    problems.push_back({row.line, "state '" + record.state + "' is not two letters"});
  if (!record.zipState.empty() && !isTwoLetters(record.zipState))
    problems.push_back({row.line, "ZIP state '" + record.zipState + "' is not two letters"});
  if (problems.size() != before) return std::nullopt;
  record.state = upperCase(record.state);
  record.zipState = record.zipState.empty() ? record.state : upperCase(record.zipState);
  return record;
}

// Applies the duplicate policy to records (each with a valid ZIP code).
void resolveDuplicates(DuplicatePolicy policy, ValidatedInput& input) {
  std::unordered_map<std::string, std::size_t> firstOf;  // ZIP code -> position in records
  std::unordered_map<std::string, std::size_t> lastOf;
  for (std::size_t i = 0; i < input.records.size(); ++i) {
    const InputRecord& record = input.records[i];
    // emplace leaves an existing entry alone, so firstOf keeps the first position while lastOf is
    // overwritten: a ZIP code at positions 0 and 2 ends with 0 in one and 2 in the other.
    const auto [it, fresh] = firstOf.emplace(record.zip, i);
    lastOf[record.zip] = i;
    if (!fresh && policy == DuplicatePolicy::kError)
      input.problems.push_back(
          {record.line, "ZIP code " + record.zip + " occurs again (first on line " +
                            std::to_string(input.records[it->second].line) + ")"});
  }
  // Under kError the later rows are faults already reported; dropping them
  // keeps the count of kept rows honest.
  const auto& keep = policy == DuplicatePolicy::kLast ? lastOf : firstOf;
  std::vector<InputRecord> kept;
  kept.reserve(keep.size());
  // Walking the records rather than the map keeps the input order. The maps hold their own copies
  // of the ZIP codes, so moving a record out does not disturb later lookups.
  for (std::size_t i = 0; i < input.records.size(); ++i)
    if (keep.at(input.records[i].zip) == i) kept.push_back(std::move(input.records[i]));
  if (policy != DuplicatePolicy::kError)
    input.duplicatesDropped = input.records.size() - kept.size();
  input.records = std::move(kept);
}

// A ZIP code's own state must be the state of some city, or the index could
// not name it.
void checkZipStates(ValidatedInput& input) {
  // Gathered after duplicates are resolved, so a state seen only on a dropped or faulty row does
  // not count. A record whose ZIP state was filled in from its own state passes by itself.
  std::set<std::string> cityStates;
  for (const InputRecord& record : input.records) cityStates.insert(record.state);
  for (const InputRecord& record : input.records)
    if (!cityStates.count(record.zipState))
      input.problems.push_back({record.line, "ZIP state '" + record.zipState +
                                                 "' is the state of no city in the input"});
}

}  // namespace

ValidatedInput validateRows(const CsvTable& table, DuplicatePolicy policy) {
  ValidatedInput input;
  if (table.rows.empty()) {
    input.problems.push_back({0, "the input is empty (no header row)"});
    return input;
  }
  const ColumnMap map = mapColumns(table.rows.front(), input.problems);
  // Past this point zip, city and state have positions, which checkRow reads without testing.
  if (!input.ok()) return input;

  input.rowsRead = table.rows.size() - 1;
  for (std::size_t r = 1; r < table.rows.size(); ++r)
    if (auto record = checkRow(table.rows[r], map, input.problems))
      input.records.push_back(std::move(*record));
  resolveDuplicates(policy, input);
  checkZipStates(input);
  // Said only when nothing else is wrong; if every row was rejected, the rows' own faults explain
  // the empty result.
  if (input.records.empty() && input.problems.empty())
    input.problems.push_back({0, "the input has no data rows"});
  if (input.records.size() > kMaxRecords)
    input.problems.push_back({0, "an index holds at most " + std::to_string(kMaxRecords) +
                                     " ZIP codes; the input has " +
                                     std::to_string(input.records.size())});
  std::stable_sort(input.problems.begin(), input.problems.end(),
                   [](const InputProblem& a, const InputProblem& b) { return a.line < b.line; });
  return input;
}

}  // namespace qvxtool
