// list_checker.h: the verdicts on the rows of one address list, as every
// front end gives them: the address checker's verdict on each row, rows the
// table reader could not split and rows short of the mapped columns as
// kInvalid, and corrected cities written in the list's own letter case
// (title case in, title case out).
//
// A list is one run of rows: the letter case of its cities is counted as the
// rows come, so use one ListChecker per list, from one thread at a time.
#ifndef QVX_HOST_CHECK_LIST_CHECKER_H
#define QVX_HOST_CHECK_LIST_CHECKER_H

#include <string>
#include <string_view>
#include <vector>

#include "host/check/address_checker.h"
#include "host/input/column_mapping.h"
#include "host/input/table_reader.h"
#include "host/text/letter_case.h"

namespace qvxhost {

class ListChecker {
 public:
  // REQUIRES: checker outlives this.
  explicit ListChecker(AddressChecker& checker) : checker_(&checker) {}
  // Goes on with a list whose earlier rows counted cases: a front end that
  // takes one list in several calls keeps the tally between them, so that
  // its verdicts are those of one run over the whole list.
  ListChecker(AddressChecker& checker, const LetterCaseTally& cases)
      : checker_(&checker), cityCase_(cases) {}

  // Checks the next rows with checker, keeping what the list has taught so
  // far (the letter case of its cities): for a front end that checks a long
  // list in parts, each with whichever checker is free.
  // REQUIRES: checker is of the same index as the first; it outlives this.
  void rebind(AddressChecker& checker) { checker_ = &checker; }

  // The letter cases of the list's cities counted so far.
  const LetterCaseTally& cityCases() const { return cityCase_; }

  // The verdict on a row given by its three texts.
  CheckResult check(std::string_view zip, std::string_view city, std::string_view state);

  // The verdict on a row of a table read by TableReader and mapped by map.
  CheckResult checkRow(const TableRow& row, const ColumnMap& map);

 private:
  AddressChecker* checker_;  // never null
  LetterCaseTally cityCase_;
};

// Writes a fixable result's corrections into the row's own fields (as mapped
// by map): only the fields the fix rewrites change. Rows of other verdicts,
// and fields the row lacks, are left as they are.
void applyFix(const CheckResult& result, const ColumnMap& map, std::vector<std::string>& fields);

}  // namespace qvxhost

#endif  // QVX_HOST_CHECK_LIST_CHECKER_H
