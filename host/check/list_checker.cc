/*
 * Puts the address checker's verdict into the terms of one list. checkRow turns away rows that
 * were split badly or are too short, and passes the rest to check, which counts the city's letter
 * case and rewrites a corrected city in the commonest case so far. applyFix then copies
 * corrections into a row's fields.
 */
#include "host/check/list_checker.h"

#include <string>

namespace qvxhost {
namespace {

CheckResult invalidRow(std::string reason) {
  CheckResult result;
  result.verdict = Verdict::kInvalid;
  result.reason = std::move(reason);
  return result;
}

const char* faultName(RowFault fault) {
  switch (fault) {
    case RowFault::kTooLong:
      return "row_too_long";
    case RowFault::kTooManyFields:
      return "too_many_fields";
    case RowFault::kQuoteNotClosed:
      return "quote_not_closed";
    case RowFault::kNone:
      break;
  }
  return "row_unreadable";
}

}  // namespace

CheckResult ListChecker::check(std::string_view zip, std::string_view city,
                               std::string_view state) {
  CheckResult result = checker_->check(zip, city, state);
  // The city of a row with its city and state swapped is in the state column.
  cityCase_.add(reasonKind(result.reason) == "swapped" ? state : city);
  // The row's own city is already counted here, so even the first row of a list has a case to
  // follow.
  if (!result.cityExpected.empty())
    result.cityExpected = inLetterCase(result.cityExpected, cityCase_.common());
  return result;
}

CheckResult ListChecker::checkRow(const TableRow& row, const ColumnMap& map) {
  // Rows returned here or just below never reach check, so they leave the letter case tally
  // unchanged.
  if (row.fault() != RowFault::kNone)
    return invalidRow(std::string(faultName(row.fault())) + ": " + row.faultText());
  if (row.size() < map.fieldsNeeded())
    return invalidRow("too_few_fields: the row has " + std::to_string(row.size()) + " of " +
                      std::to_string(map.fieldsNeeded()) + " columns");
  const MappedRow fields = mapRow(row.fields(), map);
  return check(fields.field[kZip], fields.field[kCity], fields.field[kState]);
}

void applyFix(const CheckResult& result, const ColumnMap& map, std::vector<std::string>& fields) {
  if (result.verdict != Verdict::kFixable) return;
  const std::pair<Field, const std::string*> fixes[] = {
      {kZip, &result.zipExpected}, {kCity, &result.cityExpected}, {kState, &result.stateExpected}};
  for (const auto& [field, text] : fixes) {
    // A column the table does not have has no position, and a short row may end before a mapped
    // one; both are skipped.
    const auto& at = map.position[field];
    if (!text->empty() && at && *at < fields.size()) fields[*at] = *text;
  }
}

}  // namespace qvxhost
