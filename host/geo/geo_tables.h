// GeoTables: the writer's rows and sources once checked and put in the
// orders the file keeps (prepareGeoTables), ready to be laid out in bytes
// (encodeGeoTables). Positions are whole micro-degrees from here on.
#ifndef QVX_HOST_GEO_GEO_TABLES_H
#define QVX_HOST_GEO_GEO_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/geo/geo_types.h"

namespace qvxhost::geo {

struct PlacedZip {
  std::uint32_t zip = 0;
  std::int32_t latitudeE6 = 0;
  std::int32_t longitudeE6 = 0;
  std::uint32_t county = 0;  // number in GeoTables::counties, or layout::kNoCounty
};

struct StoredCounty {
  std::string state;   // two upper-case letters
  std::uint32_t fips;  // 0 .. 99999, or layout::kNoFips
  std::string name;
  auto operator<=>(const StoredCounty&) const = default;
};

struct StoredOtherName {
  std::uint32_t zip = 0;
  std::string state;
  std::string name;
};

struct StoredSource {
  std::string name;
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint32_t rowCount = 0;
  std::string licence;
  std::string credit;
};

struct GeoTables {
  std::vector<PlacedZip> placed;            // ascending by zip
  std::vector<StoredCounty> counties;       // ascending (state, fips, name)
  std::vector<StoredOtherName> otherNames;  // ascending (zip, name bytes), no repeats
  std::vector<std::uint32_t> unplaced;      // ascending: known ZIP codes without a position
  std::vector<StoredSource> sources;        // in the order given
};

// Checks rows and sources and fills tables. Returns an empty text on
// success, else what was refused (naming the row's ZIP code or the source).
std::string prepareGeoTables(const std::vector<GeoRow>& rows, const std::vector<GeoSource>& sources,
                             GeoTables& tables);

// A real calendar day written YYYY-MM-DD; false otherwise.
bool parseDate(const std::string& text, std::uint16_t& year, std::uint8_t& month,
               std::uint8_t& day);
bool isCalendarDay(unsigned year, unsigned month, unsigned day);

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GEO_TABLES_H
