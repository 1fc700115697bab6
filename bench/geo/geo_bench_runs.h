// The parts of qvx_geo_bench after the file is open: the questions, the
// agreement of the backends, the timings and their table, the full sweep.
#ifndef QVX_BENCH_GEO_GEO_BENCH_RUNS_H
#define QVX_BENCH_GEO_GEO_BENCH_RUNS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/geo/geo_file.h"
#include "query_timing.h"
#include "sqlite_rtree.h"
#include "zipcodes_runner.h"

namespace qvxhost::geo::bench {

inline const std::vector<double> kRadii = {5, 25, 100};  // miles

struct QuestionSets {
  std::vector<std::uint32_t> centres;  // ZIP codes, the radius questions' centres
  std::vector<GeoPoint> centrePoints;  // their positions
  std::vector<GeoPoint> points;        // near ZIP codes, the nearest questions' points
};
// count of each, drawn with a fixed seed.
QuestionSets makeQuestionSets(const GeoFile& file, std::size_t count);

// Whether the grid, the plain scan and SQLite give equal answers to every
// question; prints the verdict.
bool answersAgree(const GeoFile& file, SqliteRtree& sqlite, const QuestionSets& questions);

// Times by question ("radius-5", ..., "nearest-10"), then by backend
// ("grid", "scan", "sqlite").
using Timings = std::map<std::string, std::map<std::string, QuestionTimes>>;
Timings timeBackends(const GeoFile& file, SqliteRtree& sqlite, const QuestionSets& questions,
                     int repetitions);
void printTimings(const Timings& timings, const ZipcodesTimes& npm);

// Every ZIP code (every n-th, for a quick run) as a centre at 5 and 25 miles,
// points random points nearest-10: the grid against the plain scan. False on
// any mismatch.
bool fullSweep(const GeoFile& file, std::size_t every, std::size_t points);

}  // namespace qvxhost::geo::bench

#endif  // QVX_BENCH_GEO_GEO_BENCH_RUNS_H
