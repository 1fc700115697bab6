// The writer of the companion file: checks the rows and sources, lays them
// out (the drawing is at the top of geo_writer.cc) and writes the file
// atomically. Nothing is thrown across this interface.
//
//   std::vector<GeoRow> rows = ...;              // one per ZIP code
//   IdentityResult index = readIndexIdentity("us-zipcodes.qvx");
//   WriteResult written = writeGeoFile(companionPathFor("us-zipcodes.qvx"), rows,
//                                      sources, index.identity);
//   if (!written.ok) report(written.error);
#ifndef QVX_HOST_GEO_GEO_WRITER_H
#define QVX_HOST_GEO_GEO_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/geo/geo_types.h"

namespace qvxhost::geo {

struct WriteResult {
  bool ok = false;
  std::string error;           // when !ok: what was refused, or why the file could not be written
  std::uint64_t bytes = 0;     // the file's length, when ok
  std::uint32_t placed = 0;    // ZIP codes stored with a position
  std::uint32_t unplaced = 0;  // ZIP codes known without one
};

// The companion file's bytes, in out. Rows: ZIP numbers unique, 0 .. 99999;
// a position needs both coordinates, finite and in range (both 0 or both
// missing: no position); a county or other names need a two-letter state;
// county FIPS codes are five digits or empty; texts at most 255 bytes
// without control bytes. Sources: a name and a real date YYYY-MM-DD.
// Anything else fails with the row or source named.
WriteResult encodeGeoFile(const std::vector<GeoRow>& rows, const std::vector<GeoSource>& sources,
                          const IndexIdentity& index, std::string& out);

// encodeGeoFile, then the bytes go to a temporary file in path's folder,
// which takes path's name once complete: path holds either its old content
// or the whole new file, never a part.
WriteResult writeGeoFile(const std::string& path, const std::vector<GeoRow>& rows,
                         const std::vector<GeoSource>& sources, const IndexIdentity& index);

}  // namespace qvxhost::geo

#endif  // QVX_HOST_GEO_GEO_WRITER_H
