/*
 * Decides once, from a table's first row and the user's options, which column holds which field,
 * then picks those fields out of each row. mapColumns is the entry: it goes to parseColumnsOption,
 * geoNamesMap or mapByHeader, and the ColumnMap it returns is what mapRow needs afterwards. When
 * no way fits, the result holds no map but a text built by howToMap or howToFinish around the
 * first line. Positions are 0-based inside the maps and 1-based in option texts and messages.
 */
#include "host/input/column_mapping.h"

#include <algorithm>
#include <charconv>

#include "common/ascii.h"

namespace qvxhost {
namespace {

// fieldName returns the first entry of each list, so the canonical name must stay in front.
// Entries must be written as headerKey leaves them, because fieldOfName compares exactly: an entry
// "Zip-Code" would never match.
constexpr std::string_view kZipAliases[] = {"zip", "zipcode", "zip_code", "postal_code",
                                            "postcode"};
constexpr std::string_view kCityAliases[] = {"city", "place", "place_name", "primary_city"};
constexpr std::string_view kStateAliases[] = {"state", "st", "state_code", "state_abbr"};
constexpr std::string_view kZipStateAliases[] = {"zip_state"};

// The GeoNames postal code files: twelve columns, no header.
constexpr std::size_t kGeoNamesColumns = 12;
// Positions counted from 0: these are columns 2, 3 and 5 as a user numbers them.
constexpr std::size_t kGeoNamesZip = 1;
constexpr std::size_t kGeoNamesCity = 2;
constexpr std::size_t kGeoNamesState = 4;

// What the first line is shown with: at most this many columns, each cut here.
constexpr std::size_t kShownColumns = 16;
constexpr std::size_t kShownFieldBytes = 40;

// 'text', built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on
// "literal" + std::string.
std::string quoted(std::string_view text) {
  std::string result = "'";
  result.append(text);
  result += '\'';
  return result;
}

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Trimming comes first, so that outer spaces do not turn into underscores: " Zip-Code " gives
// "zip_code". Inner spaces are replaced one by one, so two spaces give two underscores and match
// no alias. Only ASCII letters change case.
std::string headerKey(std::string_view name) {
  std::string key(trimmed(name));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
  }
  return key;
}

namespace {

// Tries the fields in enum order and takes the first whose list holds the key, so a name put in
// two lists would mean the earlier field.
std::optional<Field> fieldOfName(std::string_view name) {
  const std::string key = headerKey(name);
  for (std::size_t f = 0; f < kFieldCount; ++f) {
    const auto aliases = fieldAliases(static_cast<Field>(f));
    if (std::find(aliases.begin(), aliases.end(), key) != aliases.end())
      return static_cast<Field>(f);
  }
  return std::nullopt;
}

using qvx::internal::isDigit;
using qvx::internal::isLetter;
bool isFiveDigits(std::string_view text) {
  return text.size() == 5 && std::all_of(text.begin(), text.end(), isDigit);
}
using qvx::internal::isTwoLetters;

// The column count is tested before row[0] and row[kGeoNamesZip] are read; a shorter row would be
// indexed past its end otherwise.
bool looksLikeGeoNames(std::span<const std::string> row, char delimiter) {
  return delimiter == '\t' && row.size() == kGeoNamesColumns && isTwoLetters(trimmed(row[0])) &&
         !trimmed(row[kGeoNamesZip]).empty();
}

// kZipState stays unmapped, so mapRow gives an empty view for it without marking it missing.
ColumnMap geoNamesMap() {
  ColumnMap map;
  map.position[kZip] = kGeoNamesZip;
  map.position[kCity] = kGeoNamesCity;
  map.position[kState] = kGeoNamesState;
  map.firstRowIsHeader = false;
  map.geoNames = true;
  return map;
}

std::string shownFirstLine(std::span<const std::string> row) {
  std::string shown = "  the first line, column by column:";
  for (std::size_t i = 0; i < row.size() && i < kShownColumns; ++i) {
    std::string_view field = row[i];
    shown += (i == 0 ? " " : " | ") + std::to_string(i + 1) + "=";
    shown += field.substr(0, kShownFieldBytes);
    if (field.size() > kShownFieldBytes) shown += "...";
  }
  // The full count tells the reader how much was left out: a line of 20 columns shows 16, then
  // "... (20 columns)".
  if (row.size() > kShownColumns) shown += " | ... (" + std::to_string(row.size()) + " columns)";
  return shown + "\n";
}

// A --columns text that fits a first line of data: the first five-digit field
// as the ZIP code, the first two-letter field as the state, the first other
// field longer than two bytes with a letter as the city. Empty when the line
// does not look like that.
std::string guessedColumns(std::span<const std::string> row) {
  // ZIP code and state are settled over the whole line before the city is sought, so that the city
  // can exclude them even where they stand to its right. "Akutan,AK,99553" gives zip 2, state 1
  // and city 0, returned as "zip=3,city=1,state=2".
  std::optional<std::size_t> zip, city, state;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::string_view field = trimmed(row[i]);
    if (!zip && isFiveDigits(field)) zip = i;
    if (!state && isTwoLetters(field)) state = i;
  }
  for (std::size_t i = 0; i < row.size() && !city; ++i) {
    const std::string_view field = trimmed(row[i]);
    // An empty optional is unequal to every index, so a ZIP code or state that was not found
    // excludes no column here.
    if (i != zip && i != state && field.size() > 2 &&
        std::any_of(field.begin(), field.end(), isLetter))
      city = i;
  }
  if (!zip || !city || !state) return {};
  return "zip=" + std::to_string(*zip + 1) + ",city=" + std::to_string(*city + 1) +
         ",state=" + std::to_string(*state + 1);
}

std::string howToMap(std::span<const std::string> row, const MappingOptions& options) {
  std::string hint = shownFirstLine(row);
  const std::string columns(options.columnsSpelling);
  const std::string guess = guessedColumns(row);
  // The numbered mapping is offered only when the front end has a spelling for it and all three
  // columns could be guessed.
  if (!guess.empty() && !columns.empty())
    hint += "  if this line is data, map the columns by number: " +
            std::string(options.noHeaderSpelling) + " " + columns + " " + guess + "\n";
  hint +=
      "  if it is a header, name the columns zip, city and state (or zipcode, postal_code, "
      "place_name, state_code...)";
  if (!columns.empty()) hint += ", or map them by number: " + columns + " zip=N,city=N,state=N";
  return hint + "\n";
}

// For a header that names some of the fields: what it named, what is
// missing, and the --columns option with the named columns filled in.
std::string howToFinish(std::span<const std::string> header, const ColumnMap& map,
                        const MappingOptions& options) {
  std::string named;
  std::string missing;
  std::string columns;
  // zip_state is optional, so it is neither asked for nor listed. With zip in column 1, city in
  // column 3 and no state, the text becomes "zip=1,city=3,state=N", the N left for the user to
  // fill in.
  for (const Field field : {kZip, kCity, kState}) {
    const std::string name(fieldName(field));
    const auto& at = map.position[field];
    columns += (columns.empty() ? "" : ",") + name + "=" + (at ? std::to_string(*at + 1) : "N");
    if (at)
      named += (named.empty() ? "" : ", ") + name + " (column " + std::to_string(*at + 1) + ")";
    else
      missing += (missing.empty() ? "" : " and ") + name;
  }
  std::string hint = shownFirstLine(header) + "  the header names " + named;
  // Nothing is missing when the header failed only for naming a field twice.
  if (!missing.empty()) hint += " but no " + missing;
  hint += "; name the columns as above";
  if (options.columnsSpelling.empty()) return hint + "\n";
  return hint + ", or map them by number: " + std::string(options.columnsSpelling) + " " + columns +
         "\n";
}

// Gathers the duplicate and missing names into one error, so that the user sees them together
// instead of one per run.
MappingResult mapByHeader(std::span<const std::string> header, const MappingOptions& options) {
  ColumnMap map;
  std::string error;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::optional<Field> field = fieldOfName(header[i]);
    if (!field) continue;
    // The first column keeps the field and later ones are only reported, so a third duplicate is
    // again compared with the first.
    if (const auto& earlier = map.position[*field]) {
      error += "the header has two columns for " + quoted(fieldName(*field)) + ": " +
               quoted(trimmed(header[*earlier])) + " (column " + std::to_string(*earlier + 1) +
               ") and " + quoted(trimmed(header[i])) + " (column " + std::to_string(i + 1) + ")\n";
      continue;
    }
    map.position[*field] = i;
  }
  // A header that names only zip_state counts as naming nothing here: that field alone cannot map
  // a table.
  if (!map.position[kZip] && !map.position[kCity] && !map.position[kState])
    return {std::nullopt,
            "cannot tell which columns hold the ZIP code, the city and the state: the first line "
            "names none of them\n" +
                howToMap(header, options)};
  for (const Field field : {kZip, kCity, kState}) {
    if (map.position[field]) continue;
    error += "the header names no " + quoted(fieldName(field)) + " column (names taken:";
    for (const std::string_view alias : fieldAliases(field)) (error += ' ') += alias;
    error += ")\n";
  }
  if (!error.empty()) return {std::nullopt, error + howToFinish(header, map, options)};
  return {map, {}};
}

}  // namespace

std::string_view fieldName(Field field) { return fieldAliases(field).front(); }

// The spans point into the constant arrays above, so they and the views from fieldName stay valid
// for the whole run.
std::span<const std::string_view> fieldAliases(Field field) {
  switch (field) {
    case kZip:
      return kZipAliases;
    case kCity:
      return kCityAliases;
    case kState:
      return kStateAliases;
    default:
      return kZipStateAliases;
  }
}

// The highest position decides: 1, 2 and 4 need 5 fields. A map without positions needs 0.
std::size_t ColumnMap::fieldsNeeded() const {
  std::size_t needed = 0;
  for (const auto& at : position)
    if (at) needed = std::max(needed, *at + 1);
  return needed;
}

// Takes one NAME=NUMBER item per turn and stops at the first bad one; *error is written only on
// refusal. The order of the items does not matter.
std::optional<ColumnMap> parseColumnsOption(std::string_view text, std::string* error) {
  ColumnMap map;
  const std::string_view whole = text;
  const auto refuse = [&](std::string why) {
    *error = "--columns " + std::string(whole) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    // The npos case needs its own branch: npos + 1 wraps to 0, and substr(0) would hand back the
    // same text without end. One trailing comma is accepted, since nothing is left after it, but
    // an empty item before a comma is refused for want of '='.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos)
      return refuse(quoted(item) + " is not of the form NAME=NUMBER");
    const std::optional<Field> field = fieldOfName(item.substr(0, equals));
    if (!field)
      return refuse(quoted(item.substr(0, equals)) + " is not zip, city, state or zip_state");
    const std::string_view number = trimmed(item.substr(equals + 1));
    std::size_t column = 0;
    const auto [end, code] = std::from_chars(number.data(), number.data() + number.size(), column);
    // Comparing end with the end of the text refuses "2x", which from_chars would read as 2.
    // Numbers from 1 to 1024 pass; the test for 0 also keeps the subtraction below from wrapping.
    if (code != std::errc() || end != number.data() + number.size() || column == 0 || column > 1024)
      return refuse(quoted(number) + " is not a column number from 1");
    if (map.position[*field]) return refuse(quoted(fieldName(*field)) + " is given twice");
    map.position[*field] = column - 1;
  }
  for (const Field field : {kZip, kCity, kState})
    if (!map.position[field])
      return refuse("the column of '" + std::string(fieldName(field)) + "' is missing");
  return map;
}

MappingResult mapColumns(std::span<const std::string> firstRow, char delimiter,
                         const MappingOptions& options) {
  // An explicit column map goes first and ignores the first row's content, so it also serves
  // tables whose header names are unknown.
  if (!options.columns.empty()) {
    if (options.format == TableFormat::kGeoNames)
      return {std::nullopt, "--columns and --format geonames exclude each other\n"};
    std::string error;
    std::optional<ColumnMap> map = parseColumnsOption(options.columns, &error);
    if (!map) return {std::nullopt, error + "\n"};
    // parseColumnsOption knows nothing of --no-header and leaves the default, so the flag is set
    // here.
    map->firstRowIsHeader = !options.noHeader;
    return {map, {}};
  }
  if (options.format == TableFormat::kGeoNames) return {geoNamesMap(), {}};
  if (!options.noHeader) {
    MappingResult byHeader = mapByHeader(firstRow, options);
    if (byHeader.map) return byHeader;
    // The GeoNames shape is tried only when no field at all is named, zip_state included. A header
    // that names some fields thus keeps its own error instead of being read as data.
    const bool namesNone = std::none_of(firstRow.begin(), firstRow.end(),
                                        [](const std::string& f) { return fieldOfName(f); });
    if (namesNone && looksLikeGeoNames(firstRow, delimiter)) return {geoNamesMap(), {}};
    return byHeader;
  }
  // Without a header there are no names to go by, so the shape is the only thing left to
  // recognise.
  if (looksLikeGeoNames(firstRow, delimiter)) return {geoNamesMap(), {}};
  return {std::nullopt, "--no-header needs --columns to say which columns hold what\n" +
                            howToMap(firstRow, options)};
}

MappedRow mapRow(std::span<const std::string> fields, const ColumnMap& map) {
  MappedRow row;
  for (std::size_t f = 0; f < kFieldCount; ++f) {
    if (!map.position[f]) continue;
    if (*map.position[f] >= fields.size()) {
      // With zip, city and state at 0, 1 and 2, a row of two fields gets the bit 1u << kState,
      // which is 4. The field's view stays empty.
      row.missing |= 1u << f;
      continue;
    }
    row.field[f] = trimmed(fields[*map.position[f]]);
  }
  // A military post office's state, from its name: "APO AE", "NEW YORK FPO AA".
  const std::string_view city = row.field[kCity];
  // Only a state that is present but empty is filled in; a row too short to have the column stays
  // marked as missing. Six bytes is the length of "APO AE", the shortest match, and keeps the
  // subtractions below from wrapping.
  if (row.field[kState].empty() && !(row.missing & (1u << kState)) && city.size() >= 6) {
    const std::string_view code = city.substr(city.size() - 2);
    const std::string_view office = city.substr(city.size() - 6, 3);
    // The office must be a word of its own: "NEW YORK FPO AA" has a space at index 8, before
    // "FPO", while "XAPO AE" is refused. The length test comes first because size() - 7 would wrap
    // for six bytes.
    const bool startsWord = city.size() == 6 || city[city.size() - 7] == ' ';
    if (startsWord && city[city.size() - 3] == ' ' &&
        (office == "APO" || office == "FPO" || office == "DPO") &&
        (code == "AE" || code == "AA" || code == "AP")) {
      row.field[kState] = code;
      row.stateFromCity = true;
    }
  }
  return row;
}

}  // namespace qvxhost
