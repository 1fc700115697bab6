/*
 * Finds the optional columns for coordinates, county, other names and source, and reads them from
 * a row. placeColumnsOf runs once per table, taking fixed positions for the GeoNames shape and
 * header names otherwise; placeFieldsOf then applies the result to each row. A column or value
 * that is absent or unreadable gives an empty field, not an error.
 */
#include "host/input/place_columns.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "common/ascii.h"
#include "host/text/state_fips.h"

namespace qvxhost {
namespace {

// Counted from 0, so each is one less than the column number a user would give.
constexpr std::size_t kGeoNamesStateCode = 4;
constexpr std::size_t kGeoNamesCounty = 5;
constexpr std::size_t kGeoNamesCountyCode = 6;
constexpr std::size_t kGeoNamesLatitude = 9;
constexpr std::size_t kGeoNamesLongitude = 10;

// Pairs a header name with the member it fills, so that a new spelling needs only another line in
// kAliases. Names must be in the form headerKey returns.
struct Alias {
  std::string_view name;
  std::optional<std::size_t> PlaceColumns::*column;
};

constexpr std::array kAliases = {
    Alias{"latitude", &PlaceColumns::latitude},      Alias{"lat", &PlaceColumns::latitude},
    Alias{"longitude", &PlaceColumns::longitude},    Alias{"lon", &PlaceColumns::longitude},
    Alias{"lng", &PlaceColumns::longitude},          Alias{"long", &PlaceColumns::longitude},
    Alias{"county", &PlaceColumns::county},          Alias{"county_name", &PlaceColumns::county},
    Alias{"county_fips", &PlaceColumns::countyFips}, Alias{"fips", &PlaceColumns::countyFips},
    Alias{"other_names", &PlaceColumns::otherNames}, Alias{"source", &PlaceColumns::source},
};

std::string_view trimmedField(std::string_view text) {
  while (!text.empty() && qvx::internal::isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && qvx::internal::isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The whole field must be one finite number: "12.5N" stops short of the end, and from_chars also
// reads "inf" and "nan", which isfinite turns away.
std::optional<double> numberOf(std::string_view text) {
  text = trimmedField(text);
  // from_chars accepts a minus sign but no leading plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string_view fieldAt(std::span<const std::string> row, std::optional<std::size_t> column) {
  // An unmapped column and a row too short for it look the same to the caller: an empty view.
  if (!column || *column >= row.size()) return {};
  return trimmedField(row[*column]);
}

}  // namespace

PlaceColumns placeColumnsOf(std::span<const std::string> firstRow, const ColumnMap& map) {
  PlaceColumns columns;
  if (map.geoNames) {
    columns.county = kGeoNamesCounty;
    columns.countyWithinState = kGeoNamesCountyCode;
    columns.stateCode = kGeoNamesStateCode;
    columns.latitude = kGeoNamesLatitude;
    columns.longitude = kGeoNamesLongitude;
    return columns;
  }
  // Without a header there are no names to match, so no place column is known.
  if (!map.firstRowIsHeader) return columns;
  for (std::size_t i = 0; i < firstRow.size(); ++i) {
    const std::string key = headerKey(firstRow[i]);
    for (const Alias& alias : kAliases)
      if (key == alias.name && !(columns.*alias.column)) columns.*alias.column = i;
  }
  return columns;
}

PlaceFields placeFieldsOf(std::span<const std::string> row, const PlaceColumns& columns) {
  PlaceFields fields;
  fields.latitude = numberOf(fieldAt(row, columns.latitude));
  fields.longitude = numberOf(fieldAt(row, columns.longitude));
  fields.county = fieldAt(row, columns.county);
  const std::string_view fips = fieldAt(row, columns.countyFips);
  // A full code in the table is used as it stands. Only the GeoNames branch sets
  // countyWithinState, so in a table with a header a code of four digits leaves the field empty.
  if (fips.size() == 5 && std::all_of(fips.begin(), fips.end(), qvx::internal::isDigit))
    fields.countyFips = fips;
  else if (columns.countyWithinState && columns.stateCode)
    fields.countyFips =
        countyFipsOf(fieldAt(row, columns.stateCode), fieldAt(row, columns.countyWithinState));
  std::string_view names = fieldAt(row, columns.otherNames);
  // Blank names are dropped: "Old Town| |Mill" gives "Old Town" and "Mill". The npos case ends the
  // loop, as npos + 1 would wrap to 0 and start over.
  while (!names.empty()) {
    const std::size_t bar = names.find('|');
    const std::string_view name = trimmedField(names.substr(0, bar));
    if (!name.empty()) fields.otherNames.emplace_back(name);
    names = bar == std::string_view::npos ? std::string_view() : names.substr(bar + 1);
  }
  fields.source = fieldAt(row, columns.source);
  return fields;
}

}  // namespace qvxhost
