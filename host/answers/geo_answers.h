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
#include <string>

#include "host/answers/answer.h"
#include "host/answers/place_answers.h"

namespace qvxhost {

struct GeoOptions {
  bool kilometres = false;  // --km; miles otherwise
  double radius = -1;       // --radius; negative when not given
  std::string point;        // --point LAT,LON
  std::size_t k = 1;        // -k
};

Answer distanceQuery(OpenIndex& index, const Words& words, const GeoOptions& options);
Answer nearQuery(OpenIndex& index, const Words& words, const GeoOptions& options);
Answer nearestQuery(OpenIndex& index, const Words& words, const GeoOptions& options);
Answer countyQuery(OpenIndex& index, const Words& words);
Answer countyZipsQuery(OpenIndex& index, const Words& words);

}  // namespace qvxhost

#endif  // QVX_HOST_ANSWERS_GEO_ANSWERS_H
