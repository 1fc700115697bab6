// geo_answers.h: the geographic questions, answered from the companion file
// beside the index (host/geo), for the qvx tool and the web service alike:
//   qvx distance ZIP ZIP [--km]
//   qvx near ZIP --radius R [--km]          qvx near --point LAT,LON --radius R [--km]
//   qvx nearest LAT,LON [-k N] [--km]
//   qvx county ZIP                          qvx county-zips STATE COUNTY...
// Every answer has a --json form like the other queries. An index without a
// companion file answers "no positions in this index".
#ifndef QVX_HOST_ANSWERS_GEO_ANSWERS_H
#define QVX_HOST_ANSWERS_GEO_ANSWERS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/answers/answer.h"
#include "host/answers/place_answers.h"

namespace qvxhost::geo {
class GeoFile;
}

namespace qvxhost {

struct GeoOptions {
  bool kilometres = false;  // --km; miles otherwise
  double radius = -1;       // --radius; negative when not given
  std::string point;        // --point LAT,LON
  std::size_t k = 1;        // -k
};

// The companion file of an index as opened once: the file, or the failure
// that every geographic question of the index answers.
struct GeoCompanion {
  std::shared_ptr<const qvxhost::geo::GeoFile> file;
  Answer failure;  // when file is null
};

// Opens the companion file beside index.path. A failure's message names the
// file; its reason (the JSON's) names no path. Share the result among the
// open indexes of one file (OpenIndex::companion): the file never changes
// once open and any number of threads may query it.
std::shared_ptr<const GeoCompanion> openGeoCompanion(const OpenIndex& index);
// The companion file attached to index (OpenIndex::companion), else opened now.
std::shared_ptr<const GeoCompanion> geoCompanionOf(const OpenIndex& index);

// Adds what the companion file knows of zip to the JSON of a found ZIP code
// (qvx zip): "latitude" and "longitude" when its position is known, "county"
// and "county_fips" when known, "other_names" when it has any. Adds nothing
// when the index has no companion file.
void addZipGeography(OpenIndex& index, std::uint32_t zip, nlohmann::ordered_json& json);

Answer distanceQuery(OpenIndex& index, const Words& words, const GeoOptions& options);
Answer nearQuery(OpenIndex& index, const Words& words, const GeoOptions& options);
Answer nearestQuery(OpenIndex& index, const Words& words, const GeoOptions& options);
Answer countyQuery(OpenIndex& index, const Words& words);
Answer countyZipsQuery(OpenIndex& index, const Words& words);

}  // namespace qvxhost

#endif  // QVX_HOST_ANSWERS_GEO_ANSWERS_H
