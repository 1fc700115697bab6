// qvx_geo_bench: the geography companion file and its queries on real data.
// Radius questions (5, 25, 100 miles) from ZIP codes and nearest questions
// (1 and 10) from points near ZIP codes, each asked of the grid of the
// companion file (GeoQueries), the plain scan (reference_scan.h), SQLite with
// an R*Tree (sqlite_rtree.h) and, under node, the npm `zipcodes` package's
// radius and closest-code scans. Before timing, the answers of the grid, the
// scan and SQLite must be equal. Then the full comparison of the grid with
// the scan: every ZIP code as a centre at 5 and 25 miles, 10,000 random
// points nearest-10; any mismatch fails the program.
//
//   qvx_geo_bench --data=CSV --work-dir=DIR [--zipcodes-package=DIR]
//                 [--repetitions=7] [--questions=200] [--sweep-points=10000]
//                 [--sweep-every=1]   (every n-th ZIP code a centre: for quick runs)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "exactness_sweep.h"
#include "geo_bench_runs.h"
#include "host/geo/geo_queries.h"
#include "host/geo/geo_writer.h"
#include "host/geo/index_identity.h"
#include "host/geo/reference_scan.h"
#include "position_csv.h"
#include "query_timing.h"
#include "sqlite_rtree.h"
#include "zipcodes_runner.h"

namespace qvxhost::geo::bench {
namespace {

struct Options {
  std::string data = "data/us-zipcodes.csv";
  std::string workDir = "build/geo-bench";
  std::string zipcodesPackage;  // empty: the npm column is left out
  std::string script = QVX_GEO_BENCH_SOURCE_DIR "/zipcodes_bench.js";
  int repetitions = 7;
  std::size_t questions = 200;
  std::size_t sweepPoints = 10000;
  std::size_t sweepEvery = 1;  // every n-th ZIP code a centre of the full comparison
};

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](const char* name) -> const char* {
      const std::size_t n = std::strlen(name);
      return arg.compare(0, n, name) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--data="))
      options.data = v;
    else if (const char* v = value("--work-dir="))
      options.workDir = v;
    else if (const char* v = value("--zipcodes-package="))
      options.zipcodesPackage = v;
    else if (const char* v = value("--repetitions="))
      options.repetitions = std::max(1, std::atoi(v));
    else if (const char* v = value("--questions="))
      options.questions = std::max(1, std::atoi(v));
    else if (const char* v = value("--sweep-points="))
      options.sweepPoints = std::strtoul(v, nullptr, 10);
    else if (const char* v = value("--sweep-every="))
      options.sweepEvery = std::max(1ul, std::strtoul(v, nullptr, 10));
    else {
      std::fprintf(stderr, "qvx_geo_bench: unknown option %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

// The companion of the data, written into the work folder. The benchmark
// builds no index: the identity is that of the CSV file's bytes.
std::unique_ptr<GeoFile> writeAndOpen(const Options& options, const std::vector<GeoRow>& rows,
                                      std::string& path, IndexIdentity& identity) {
  std::ifstream in(options.data, std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  identity = identityOfIndexBytes(csv);
  path = options.workDir + "/us-zipcodes.qvxgeo";
  const WriteResult written = writeGeoFile(path, rows, {}, identity);
  if (!written.ok) {
    std::fprintf(stderr, "qvx_geo_bench: %s\n", written.error.c_str());
    return nullptr;
  }
  std::printf(
      "companion file: %llu bytes for %u ZIP codes with a position (%u without), %s\n",
      static_cast<unsigned long long>(written.bytes), written.placed, written.unplaced,
      written.bytes <= 600000 ? "goal <= 600,000 bytes: ok" : "goal <= 600,000 bytes: MISSED");
  OpenResult opened = GeoFile::open(path, identity);
  if (opened.status != GeoOpenStatus::ok) std::fprintf(stderr, "%s\n", opened.error.c_str());
  return std::move(opened.file);
}

void reportOpenTime(const std::string& path, const IndexIdentity& identity) {
  std::vector<double> wall;
  for (int i = 0; i < 201; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const OpenResult opened = GeoFile::open(path, identity);
    wall.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const Spread open = spreadOf(wall);
  std::printf(
      "open (read and check the whole file), wall us: median %.0f, %.0f .. %.0f over 201 "
      "opens; goal < 1000: %s\n\n",
      open.median, open.low, open.high, open.median < 1000 ? "ok" : "MISSED");
}

}  // namespace

int run(const Options& options) {
  std::filesystem::create_directories(options.workDir);
  if (!hasPositionColumns(options.data)) {
    // The bundled table gains its positions in a later data release.
    std::printf("qvx_geo_bench: skipped: %s has no zip, latitude and longitude columns\n",
                options.data.c_str());
    return 0;
  }
  std::vector<GeoRow> rows;
  if (std::string problem = readPositionCsv(options.data, rows); !problem.empty()) {
    std::fprintf(stderr, "qvx_geo_bench: %s\n", problem.c_str());
    return 2;
  }
  std::string path;
  IndexIdentity identity;
  const std::unique_ptr<GeoFile> file = writeAndOpen(options, rows, path, identity);
  if (!file) return 2;
  reportOpenTime(path, identity);
  const QuestionSets questions = makeQuestionSets(*file, options.questions);
  SqliteRtree sqlite(*file);
  if (!answersAgree(*file, sqlite, questions)) return 1;
  ZipcodesTimes npm;
  if (options.zipcodesPackage.empty()) {
    npm.note = "no --zipcodes-package given";
  } else if (!std::filesystem::is_directory(options.zipcodesPackage)) {
    npm.note = options.zipcodesPackage + " is not installed";
  } else {
    npm = runZipcodes(options.script, options.zipcodesPackage, options.workDir, kRadii,
                      questions.centres, questions.points, std::max(3, options.repetitions / 2));
  }
  printTimings(timeBackends(*file, sqlite, questions, options.repetitions), npm);
  return fullSweep(*file, options.sweepEvery, options.sweepPoints) ? 0 : 1;
}

}  // namespace qvxhost::geo::bench

int main(int argc, char** argv) {
  qvxhost::geo::bench::Options options;
  if (!qvxhost::geo::bench::parseOptions(argc, argv, options)) return 2;
  try {
    return qvxhost::geo::bench::run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvx_geo_bench: %s\n", e.what());
    return 2;
  }
}
