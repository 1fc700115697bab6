// verdict_columns.h: the columns a check adds to a table's own, named so that
// no input column can be mistaken for them or overwritten by them.
//
// The added columns are status, reason, zip_expected, city_expected,
// state_expected and suggestion, each behind the prefix "check_"; when an
// input column already bears one of those names (a list checked before), the
// prefix takes one more underscore until none does ("check__status").
#ifndef QVX_HOST_CHECK_VERDICT_COLUMNS_H
#define QVX_HOST_CHECK_VERDICT_COLUMNS_H

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "host/check/address_checker.h"

namespace qvxhost {

inline constexpr std::size_t kVerdictColumns = 6;

// The unprefixed names, in order: "status", "reason", "zip_expected", ...
const std::array<std::string_view, kVerdictColumns>& verdictFieldNames();

// The added columns' names for a table whose own columns are inputNames.
std::array<std::string, kVerdictColumns> verdictColumnNames(
    std::span<const std::string> inputNames);

// The texts of the added columns for one result, in the order of the names;
// views into result (and a literal for the status).
std::array<std::string_view, kVerdictColumns> verdictValues(const CheckResult& result);

}  // namespace qvxhost

#endif  // QVX_HOST_CHECK_VERDICT_COLUMNS_H
