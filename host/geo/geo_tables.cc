/*
 * Turns the writer's rows and sources into checked, sorted tables. Rows are visited in ZIP order,
 * and each is either noted as unplaced or adds a position, perhaps a county, and other names.
 * Counties can be numbered only once every row has been seen, so rows first hold a temporary mark
 * that a second pass replaces. Checks report through a returned text, empty for success, and the
 * first problem stops the work with the tables partly filled.
 */
#include "host/geo/geo_tables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

#include "host/geo/geo_layout.h"
#include "host/geo/geo_text.h"

namespace qvxhost::geo {
namespace {

// Pads to five digits, 501 giving "00501". A longer number is printed whole, since error messages
// also name ZIP codes that are out of range.
std::string zipText(std::uint32_t zip) {
  std::string text = std::to_string(zip);
  return std::string(text.size() < 5 ? 5 - text.size() : 0, '0') + text;
}

// Empty when text may be stored, else why not.
std::string textProblem(std::string_view text) {
  // A text reference keeps the length in 8 bits, so 255 is the largest it can express.
  if (text.size() > layout::kMaxTextLength) return "longer than 255 bytes";
  if (hasControlBytes(text)) return "holds a control byte";
  return {};
}

// Whole micro-degrees: exact for inputs of up to 6 decimals, since the
// nearest double to such a decimal, times 10^6, rounds back to its digits.
std::int32_t toMicroDegrees(double degrees) {
  // Callers must have checked the range: 180 degrees gives 180000000, which fits 32 bits, while a
  // NaN has no meaningful result.
  return static_cast<std::int32_t>(std::llround(degrees * layout::kMicro));
}

// Checks the position of row; sets placed when it has one. Empty or why not.
std::string checkPosition(const GeoRow& row, bool& placed, PlacedZip& zip) {
  // An empty return with placed still false means the row is accepted as having no position.
  placed = false;
  if (!row.latitude && !row.longitude) return {};
  if (!row.latitude || !row.longitude) return "has one coordinate without the other";
  const double lat = *row.latitude;
  const double lon = *row.longitude;
  // Must come before the range tests, because NaN passes both of them.
  if (!std::isfinite(lat) || !std::isfinite(lon)) return "has a coordinate that is not a number";
  if (lat < -90 || lat > 90) return "has a latitude outside -90 .. 90";
  if (lon < -180 || lon > 180) return "has a longitude outside -180 .. 180";
  if (lat == 0 && lon == 0) return {};
  placed = true;
  zip.zip = row.zip;
  zip.latitudeE6 = toMicroDegrees(lat);
  zip.longitudeE6 = toMicroDegrees(lon);
  return {};
}

// The county of a placed row, as a key of the county table (name empty and
// fips kNoFips when the row names none). Empty or why not.
std::string checkCounty(const GeoRow& row, StoredCounty& county) {
  // The state stays empty here; addRow fills it in once it has checked it.
  county = {"", layout::kNoFips, std::string(trimSpace(row.county))};
  const std::string_view fips = trimSpace(row.countyFips);
  if (!fips.empty()) {
    // Five digits also keep stoul from throwing and the value at most 99999, apart from kNoFips.
    if (fips.size() != 5 ||
        !std::all_of(fips.begin(), fips.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return "has a county FIPS code that is not five digits";
    }
    county.fips = static_cast<std::uint32_t>(std::stoul(std::string(fips)));
  }
  // The name is already trimmed, so a tab or line break around it is no reason to refuse the row.
  if (std::string problem = textProblem(county.name); !problem.empty()) {
    return "has a county name that " + problem;
  }
  return {};
}

// Blank names are skipped, and repeats are kept until prepareGeoTables removes them. A name that
// gets stored has a valid state, because addRow refuses the row otherwise.
std::string checkOtherNames(const GeoRow& row, const std::string& state,
                            std::vector<StoredOtherName>& names) {
  for (const std::string& raw : row.otherNames) {
    const std::string_view name = trimSpace(raw);
    if (name.empty()) continue;
    if (std::string problem = textProblem(name); !problem.empty()) {
      return "has an other name that " + problem;
    }
    names.push_back({row.zip, state, std::string(name)});
  }
  return {};
}

// One row: its position, county and other names. Empty or why not.
std::string addRow(const GeoRow& row, GeoTables& tables,
                   std::map<StoredCounty, std::uint32_t>& countyNumbers) {
  if (row.zip > layout::kMaxZip) return "ZIP number above 99999";
  bool placed = false;
  PlacedZip zip;
  if (std::string problem = checkPosition(row, placed, zip); !problem.empty()) return problem;
  // An unplaced row ends here, so its county, state and names are neither checked nor stored.
  if (!placed) {
    tables.unplaced.push_back(row.zip);
    return {};
  }
  StoredCounty county;
  if (std::string problem = checkCounty(row, county); !problem.empty()) return problem;
  const bool hasCounty = !county.name.empty() || county.fips != layout::kNoFips;
  const std::string state = stateCodeOf(row.state);
  const bool hasNames = std::any_of(row.otherNames.begin(), row.otherNames.end(),
                                    [](const std::string& n) { return !trimSpace(n).empty(); });
  // Counties and other names are written with exactly two state letters, so an empty state cannot
  // be let through.
  if ((hasCounty || hasNames) && state.empty()) {
    return "has a county or other names but no two-letter state";
  }
  // Until numberCounties, tables.counties holds each placed row's own county
  // in row order, and a placed ZIP code's county is 0 when it has one.
  zip.county = layout::kNoCounty;
  if (hasCounty) {
    county.state = state;
    // emplace copies the county, so it must precede the move below. A county already present is
    // left as it is, which makes the map the set of distinct counties.
    countyNumbers.emplace(county, 0);
    tables.counties.push_back(std::move(county));
    zip.county = 0;
  }
  tables.placed.push_back(zip);
  return checkOtherNames(row, state, tables.otherNames);
}

// Replaces each placed ZIP code's county (kept in row order in
// tables.counties) by its number in the sorted table of distinct counties.
std::string numberCounties(GeoTables& tables, std::map<StoredCounty, std::uint32_t>& numbers) {
  // The number has 15 bits in the file and 0x7FFF means none, which leaves 0 to 32766.
  if (numbers.size() > layout::kMaxCounties) return "more than 32767 distinct counties";
  std::uint32_t next = 0;
  // A map is walked in key order, so each number equals the county's position in the table rebuilt
  // below.
  for (auto& [county, number] : numbers) number = next++;
  std::size_t rowCounty = 0;
  // rowCounty advances only for rows with a county: if the first and third rows have one, they
  // take entries 0 and 1. This relies on placed keeping the order in which addRow filled it.
  for (PlacedZip& zip : tables.placed) {
    if (zip.county == layout::kNoCounty) continue;
    zip.county = numbers.at(tables.counties[rowCounty++]);
  }
  // Cleared only now, because the loop above still reads the per-row counties.
  tables.counties.clear();
  for (const auto& [county, number] : numbers) tables.counties.push_back(county);
  return {};
}

std::string addSource(const GeoSource& source, GeoTables& tables) {
  // The date parts are zero until parseDate fills them in.
  StoredSource stored{source.name, 0, 0, 0, source.rowCount, source.licence, source.credit};
  const std::string label = "source \"" + source.name + "\"";
  if (trimSpace(source.name).empty()) return "a source without a name";
  if (!parseDate(source.date, stored.year, stored.month, stored.day)) {
    return label + ": date \"" + source.date + "\" is not a calendar day written YYYY-MM-DD";
  }
  // Licence and credit may be empty; only the name is required.
  for (const std::string* text : {&source.name, &source.licence, &source.credit}) {
    if (std::string problem = textProblem(*text); !problem.empty()) {
      return label + ": a text that " + problem;
    }
  }
  tables.sources.push_back(std::move(stored));
  return {};
}

}  // namespace

bool isCalendarDay(unsigned year, unsigned month, unsigned day) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month was checked above, so the index stays within the table.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool parseDate(const std::string& text, std::uint16_t& year, std::uint8_t& month,
               std::uint8_t& day) {
  // The fixed length and dashes let the digits be read by position: "2024-02-29" gives 2024, 2 and
  // 29. The outputs are written only on success.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  unsigned parts[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8};
  const int lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < lengths[p]; ++i) {
      const char c = text[starts[p] + i];
      if (c < '0' || c > '9') return false;
      parts[p] = parts[p] * 10 + static_cast<unsigned>(c - '0');
    }
  }
  if (!isCalendarDay(parts[0], parts[1], parts[2])) return false;
  year = static_cast<std::uint16_t>(parts[0]);
  month = static_cast<std::uint8_t>(parts[1]);
  day = static_cast<std::uint8_t>(parts[2]);
  return true;
}

std::string prepareGeoTables(const std::vector<GeoRow>& rows, const std::vector<GeoSource>& sources,
                             GeoTables& tables) {
  tables = {};
  // Sorting pointers leaves the caller's rows in place and avoids copying their texts.
  std::vector<const GeoRow*> byZip;
  byZip.reserve(rows.size());
  for (const GeoRow& row : rows) byZip.push_back(&row);
  std::sort(byZip.begin(), byZip.end(),
            [](const GeoRow* a, const GeoRow* b) { return a->zip < b->zip; });
  std::map<StoredCounty, std::uint32_t> countyNumbers;
  for (std::size_t i = 0; i < byZip.size(); ++i) {
    const GeoRow& row = *byZip[i];
    // After sorting, equal ZIP codes are neighbours, so one comparison finds any repeat.
    if (i > 0 && byZip[i - 1]->zip == row.zip)
      return "ZIP code " + zipText(row.zip) + " given twice";
    if (std::string problem = addRow(row, tables, countyNumbers); !problem.empty()) {
      return "ZIP code " + zipText(row.zip) + ": " + problem;
    }
  }
  if (std::string problem = numberCounties(tables, countyNumbers); !problem.empty()) return problem;
  auto byZipThenName = [](const StoredOtherName& a, const StoredOtherName& b) {
    return std::tie(a.zip, a.name) < std::tie(b.zip, b.name);
  };
  auto same = [](const StoredOtherName& a, const StoredOtherName& b) {
    return a.zip == b.zip && a.name == b.name;
  };
  // unique removes only adjacent repeats, so the sort must come first. State is not compared, as a
  // ZIP code has a single row and hence a single state.
  std::sort(tables.otherNames.begin(), tables.otherNames.end(), byZipThenName);
  tables.otherNames.erase(std::unique(tables.otherNames.begin(), tables.otherNames.end(), same),
                          tables.otherNames.end());
  for (const GeoSource& source : sources) {
    if (std::string problem = addSource(source, tables); !problem.empty()) return problem;
  }
  return {};
}

}  // namespace qvxhost::geo
