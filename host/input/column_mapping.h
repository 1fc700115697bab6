// column_mapping.h: which columns of a table hold the ZIP code, the city, the
// state and the ZIP code's own state, decided once from the table's first row
// and the user's options, then applied to every row.
//
// Three ways to map, in this order:
//   - `--columns zip=2,city=3,state=5` (1-based numbers) maps by position; the
//     first row is a header unless `--no-header` is given;
//   - the GeoNames postal code shape: no header, twelve tab-separated columns
//     (country code, postal code, place name, admin name 1, admin code 1, ...),
//     ZIP code, city and state from columns 2, 3 and 5. Recognised by itself
//     when the first row has that shape and names no known column, or forced
//     with `--format geonames`;
//   - a header row whose names match the aliases below (any letter case,
//     spaces and hyphens read as underscores).
// When no way fits, the message shows the first line and says how to map it.
//
// A row whose state is empty and whose city ends in a military post office
// code ("APO AE", "FPO AA", "DPO AP") takes that code as its state: the
// GeoNames file of the United States leaves those states empty.
#ifndef QVX_HOST_INPUT_COLUMN_MAPPING_H
#define QVX_HOST_INPUT_COLUMN_MAPPING_H

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvxhost {

// The fields a ZIP code index is built from.
enum Field : std::size_t { kZip, kCity, kState, kZipState, kFieldCount };

// A header name as it is compared: trimmed, lower case, with spaces and
// hyphens read as underscores ("Zip Code" is "zip_code").
std::string headerKey(std::string_view name);

// The canonical name of a field: "zip", "city", "state", "zip_state".
std::string_view fieldName(Field field);

// The header names that mean a field, canonical name first.
std::span<const std::string_view> fieldAliases(Field field);

enum class TableFormat { kAuto, kGeoNames };

// What the user said about the table's layout.
struct MappingOptions {
  std::string columns;  // the text of --columns, empty when not given
  bool noHeader = false;
  TableFormat format = TableFormat::kAuto;
  // How the front end spells the two options above, for the hints of a
  // mapping failure. Empty columnsSpelling: the front end takes no column
  // map, and the hints say only how to name the columns.
  std::string_view columnsSpelling = "--columns";
  std::string_view noHeaderSpelling = "--no-header";
};

// Where each field is; zip, city and state are always mapped.
struct ColumnMap {
  std::array<std::optional<std::size_t>, kFieldCount> position;  // 0-based
  bool firstRowIsHeader = true;
  bool geoNames = false;
  // The number of fields a row needs for every mapped field to be present.
  std::size_t fieldsNeeded() const;
};

struct MappingResult {
  std::optional<ColumnMap> map;
  // When map is empty: what went wrong and how to map the table, on one or
  // more lines (each ending in a line feed); the first line holds no file name.
  std::string error;
};

// Parses the text of --columns, e.g. "zip=2,city=3,state=5,zip_state=6", into
// 0-based positions. Accepts the aliases of fieldAliases as names. Returns an
// empty map and sets *error for an unknown name, a bad number or a field
// given twice; zip, city and state are required.
std::optional<ColumnMap> parseColumnsOption(std::string_view text, std::string* error);

// Decides the mapping from the table's first row (fields as read, delimiter
// the reader's) and the options. A --columns text is parsed here too.
MappingResult mapColumns(std::span<const std::string> firstRow, char delimiter,
                         const MappingOptions& options);

// The mapped fields of one row, trimmed of spaces and tabs, as views into the
// row's fields (or into a literal): valid while the row is unchanged.
struct MappedRow {
  std::array<std::string_view, kFieldCount> field;
  // Fields whose column the row lacks (too few fields), as a bit per Field.
  unsigned missing = 0;
  bool stateFromCity = false;  // the state came from a military city name
};

// Picks the mapped fields out of a row. An absent zip_state column gives an
// empty zip_state.
MappedRow mapRow(std::span<const std::string> fields, const ColumnMap& map);

}  // namespace qvxhost

#endif  // QVX_HOST_INPUT_COLUMN_MAPPING_H
