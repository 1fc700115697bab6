// place_columns.h: the columns of a table that say where its ZIP codes are,
// in which county, what their cities were called before, and which source
// a row came from. They stand beside the mapped fields (column_mapping.h)
// and are all optional: a table without them builds an index as before.
//
// Header names, in any letter case with spaces or hyphens for underscores:
//   latitude  (lat)         longitude (lon, lng, long)
//   county    (county_name) county_fips (fips)
//   other_names             source
// A GeoNames postal code file has its state code in column 5, its county in
// column 6, its county code (three digits, no state part, which the state's
// code completes: state_fips.h) in column 7, and latitude and longitude in
// columns 10 and 11.
#ifndef QVX_HOST_INPUT_PLACE_COLUMNS_H
#define QVX_HOST_INPUT_PLACE_COLUMNS_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/input/column_mapping.h"

namespace qvxhost {

struct PlaceColumns {
  std::optional<std::size_t> latitude;
  std::optional<std::size_t> longitude;
  std::optional<std::size_t> county;
  std::optional<std::size_t> countyFips;
  // A county's three digits within its state, and the state's two-letter
  // code, which together make its FIPS code (a GeoNames file).
  std::optional<std::size_t> countyWithinState;
  std::optional<std::size_t> stateCode;
  std::optional<std::size_t> otherNames;
  std::optional<std::size_t> source;

  // Both coordinates have a column: the table says where its ZIP codes are.
  bool hasPositions() const { return latitude.has_value() && longitude.has_value(); }
};

// The place columns of a table whose first row is firstRow, mapped as map
// says (a header, or the GeoNames shape).
PlaceColumns placeColumnsOf(std::span<const std::string> firstRow, const ColumnMap& map);

// The place fields of one row.
struct PlaceFields {
  std::optional<double> latitude;  // absent when empty or not a number
  std::optional<double> longitude;
  std::string county;
  std::string countyFips;               // five digits, else empty
  std::vector<std::string> otherNames;  // the column's names, split at '|'
  std::string source;
};

PlaceFields placeFieldsOf(std::span<const std::string> row, const PlaceColumns& columns);

}  // namespace qvxhost

#endif  // QVX_HOST_INPUT_PLACE_COLUMNS_H
