// zip_table.h: every ZIP code of an index decoded once, so that a column of
// ZIP codes is answered by indexing arrays instead of one lookup per row.
//
// The table has one slot per five-digit number (00000 to 99999) and one more,
// kNoZipSlot, for a text that names no ZIP code (malformed or missing). Each
// column holds, per slot, the number of the slot's text among the column's
// categories (sorted texts), or -1 where the slot has no answer; kNoZipSlot
// holds -1 in every column, so a row needs no branch. A new column is one
// more TableColumn filled in the constructor.
//
// A table is immutable once made: any thread may read it without a lock.
#ifndef QVXCONV_PYTHON_ZIP_TABLE_H
#define QVXCONV_PYTHON_ZIP_TABLE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvxconv.h"

namespace qvxpy {

// One answer column of the table.
struct TableColumn {
  std::string name;
  // The distinct texts of the column, sorted.
  std::vector<std::string> categories;
  // Per slot (ZipTable::kSlotCount of them), an index into categories or -1.
  std::vector<std::int32_t> codes;
};

class ZipTable {
 public:
  static constexpr std::int32_t kZipCount = 100000;
  static constexpr std::int32_t kNoZipSlot = kZipCount;
  static constexpr std::int32_t kSlotCount = kZipCount + 1;

  // Decodes every ZIP code of the converter's index with its public lookups.
  // Raises std::runtime_error when a lookup fails other than "not found".
  // REQUIRES: the caller uses the converter alone while this runs (its lock).
  explicit ZipTable(qvx::Converter& converter);
  ZipTable(const ZipTable&) = delete;
  ZipTable& operator=(const ZipTable&) = delete;

  // The column of that name, or nullptr.
  const TableColumn* column(std::string_view name) const;

 private:
  std::vector<TableColumn> columns_;
};

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_ZIP_TABLE_H
