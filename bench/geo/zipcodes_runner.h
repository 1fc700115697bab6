// Runs zipcodes_bench.js under node on the benchmark's questions and reads
// its per-question times back.
#ifndef QVX_BENCH_GEO_ZIPCODES_RUNNER_H
#define QVX_BENCH_GEO_ZIPCODES_RUNNER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/geo/geo_types.h"
#include "query_timing.h"

namespace qvxhost::geo::bench {

struct ZipcodesTimes {
  std::map<std::string, QuestionTimes> byQuestion;  // "radius-5", "nearest-1"
  std::map<std::string, double> averageFound;
  std::string note;  // why nothing was measured, or what differs
};

// REQUIRES: packageDir holds the installed npm package `zipcodes`.
ZipcodesTimes runZipcodes(const std::string& script, const std::string& packageDir,
                          const std::string& workDir, const std::vector<double>& radii,
                          const std::vector<std::uint32_t>& zips,
                          const std::vector<GeoPoint>& points, int repetitions);

}  // namespace qvxhost::geo::bench

#endif  // QVX_BENCH_GEO_ZIPCODES_RUNNER_H
