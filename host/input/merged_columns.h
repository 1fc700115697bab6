// merged_columns.h: one set of output columns for the rows of several tables
// that are checked or converted together, so that a column means the same on
// every row whatever the order of each table's own columns.
//
// Each table is mapped on its own (column_mapping.h). Its mapped fields land
// in one output column per field (zip, city, state, zip_state), named as the
// first table that has a header names it; its other columns land in the
// output column of the same header name (letter case, spaces and hyphens
// aside), a new one when no earlier table has it. A table without a header
// names its other columns column_1, column_2, ... by position. Fields of a
// row beyond its table's first row (header or not) are the row's extra
// fields, kept apart by the front end.
#ifndef QVX_HOST_INPUT_MERGED_COLUMNS_H
#define QVX_HOST_INPUT_MERGED_COLUMNS_H

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/input/column_mapping.h"

namespace qvxhost {

class MergedColumns {
 public:
  // Adds a table: its header (empty when it has none), its map and the
  // number of fields of its first row. Returns the table's number, from 0.
  std::size_t addTable(std::span<const std::string> header, const ColumnMap& map,
                       std::size_t width);

  // The output columns' names.
  const std::vector<std::string>& names() const { return names_; }
  // True when some table has a header: the output then has one.
  bool hasHeader() const { return hasHeader_; }

  // True when the table's first `width` fields are the output's columns in
  // their order: a row of it is placed as it stands.
  bool placesInOrder(std::size_t table) const;
  // The output column of each of the table's first `width` fields.
  const std::vector<std::size_t>& placesOf(std::size_t table) const { return places_[table]; }

  // The output row of a row of the table: its first `width` fields in their
  // output columns, empty texts where the row has none. Extra fields are not
  // included: they are fields[placesOf(table).size()...].
  void place(std::size_t table, std::span<const std::string> fields,
             std::vector<std::string>& out) const;
  // The same, as views of fields (valid while fields are), without copying
  // a text: the way to pass a row through unchanged.
  void place(std::size_t table, std::span<const std::string> fields,
             std::vector<std::string_view>& out) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::string> keys_;    // names_ as compared
  std::vector<int> fieldOfColumn_;   // the Field an output column holds, or -1
  std::vector<bool> namedByHeader_;  // the name came from a header
  std::vector<std::vector<std::size_t>> places_;
  bool hasHeader_ = false;
};

}  // namespace qvxhost

#endif  // QVX_HOST_INPUT_MERGED_COLUMNS_H
