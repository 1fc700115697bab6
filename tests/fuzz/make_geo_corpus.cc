// Writes the seed corpus of geo_file_fuzzer: small valid companion files
// (run by hand after a change of the companion's layout).
//
//   qvx_fuzz_make_geo_corpus DIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/geo/geo_writer.h"

namespace {

using namespace qvxhost::geo;

// Every field left at its default argument is assigned as empty text, and otherNames is not
// touched, so a caller that wants other names sets them on the returned row.
GeoRow row(std::uint32_t zip, double lat, double lon, const char* state = "",
           const char* county = "", const char* fips = "") {
  GeoRow r;
  r.zip = zip;
  r.latitude = lat;
  r.longitude = lon;
  r.state = state;
  r.county = county;
  r.countyFips = fips;
  return r;
}

// Encodes into memory before it names the output file, so rows the encoder refuses leave no file
// behind, only its reason on stderr and a false return.
bool write(const std::string& dir, const std::string& name, const std::vector<GeoRow>& rows,
           const std::vector<GeoSource>& sources) {
  std::string bytes;
  const WriteResult written = encodeGeoFile(rows, sources, {2109000, 0x0102030405060708ULL}, bytes);
  if (!written.ok) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), written.error.c_str());
    return false;
  }
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  GeoRow holtsville = row(501, 40.8154, -73.0451, "NY", "Suffolk", "36103");
  holtsville.otherNames = {"Old Town"};
  // Built without row(), which would assign a position: here just the ZIP is set.
  GeoRow samoa;
  samoa.zip = 96799;
  const std::vector<GeoSource> source = {{"test", "2018-10-27", 3, "BSD", "Dav"}};
  bool ok = write(dir, "three-rows",
                  {holtsville, row(90210, 34.0901, -118.4065, "CA", "Los Angeles", "06037"), samoa},
                  source);
  // Calling write before testing ok means this seed is still produced when the previous one
  // failed. Rows 3 and 4 lie 0.0002 degrees apart across the 180th meridian.
  ok = write(dir, "edges",
             {row(1, 90, 180), row(2, -90, -180), row(3, 0.5, 179.9999), row(4, 0.5, -179.9999),
              row(5, 89.9, 0, "AK", "", "02001")},
             {}) &&
       ok;
  std::vector<GeoRow> cluster;
  for (std::uint32_t i = 0; i < 40; ++i) {
    // Seven latitudes per column of longitude: i = 39 gives 39 % 7 = 4 and 39 / 7 = 5, so 40.20,
    // -73.60.
    cluster.push_back(row(10000 + i, 40 + (i % 7) * 0.05, -74 + (i / 7) * 0.08, "NY",
                          i % 2 ? "Kings" : "Queens", i % 2 ? "36047" : "36081"));
  }
  cluster.push_back(row(10100, 40.1, -73.9));
  cluster.push_back(row(10101, 40.1, -73.9));  // the same place
  ok = write(dir, "cluster", cluster, source) && ok;
  return ok ? 0 : 1;
}
