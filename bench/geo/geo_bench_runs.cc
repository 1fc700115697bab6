/*
 * Draws a repeatable set of questions from the opened file, checks that the backends answer them
 * alike, times each backend on them, prints the table, and finally compares the grid with the
 * plain scan on a much larger set. The question sets are parallel lists: centres[i] and
 * centrePoints[i] are the same place, once as a ZIP code for the grid and once as a position for
 * the others. Timings travel from timeBackends to printTimings in a map whose keys both sides
 * build with radiusName and nearestName, so a new radius or count shows up in both without further
 * changes.
 */
#include "geo_bench_runs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "exactness_sweep.h"
#include "host/geo/geo_queries.h"
#include "host/geo/reference_scan.h"

namespace qvxhost::geo::bench {
namespace {

constexpr auto kMiles = DistanceUnit::miles;
// The agreement check, the timings and the table all loop over these counts. printTimings also
// compares with the literal name "nearest-1" to choose a goal.
const std::size_t kNearestCounts[] = {1, 10};

// The cast drops any fraction, so 5.0 becomes "radius-5", and two radii that differ only after the
// decimal point would share one entry. printTimings recognises radius rows by the "radius" prefix.
std::string radiusName(double miles) { return "radius-" + std::to_string(static_cast<int>(miles)); }
std::string nearestName(std::size_t k) { return "nearest-" + std::to_string(k); }

// Keeps the compiler from dropping an answer nobody reads.
volatile std::size_t sink = 0;

// Times arrive in nanoseconds and are shown in microseconds: a median of 12340 with extremes 11000
// and 15000 reads "12.3 (11.0-15.0)".
std::string cell(const QuestionTimes& times) {
  if (!times.measured) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", times.cpu.median / 1000,
                times.cpu.low / 1000, times.cpu.high / 1000);
  return text;
}

// A goal of 0 means there is none, and only the number is printed. With medians of 200 and 5000
// and a goal of 0.05 the text is "0.0400 (<= 0.05 ok)". The verdict uses the unrounded value, so
// 0.05004 prints as 0.0500 and still counts as MISSED.
std::string ratio(const QuestionTimes& fast, const QuestionTimes& slow, double goal) {
  if (!fast.measured || !slow.measured) return "n/a";
  const double value = fast.cpu.median / slow.cpu.median;
  char text[64];
  if (goal > 0) {
    std::snprintf(text, sizeof text, "%.4f (<= %.2f %s)", value, goal,
                  value <= goal ? "ok" : "MISSED");
  } else {
    std::snprintf(text, sizeof text, "%.4f", value);
  }
  return text;
}

}  // namespace

// Centres come from the front of the shuffled list and nearest points from its back: with 1000 ZIP
// codes and a count of 200, entries 0 to 199 and 999 down to 800. The two groups stay disjoint
// while count is at most half the list. A count above the number of placed ZIP codes gives only as
// many questions as there are ZIP codes.
QuestionSets makeQuestionSets(const GeoFile& file, std::size_t count) {
  std::vector<std::uint32_t> zips = placedZips(file);
  std::mt19937_64 random(20261218);
  std::shuffle(zips.begin(), zips.end(), random);
  const GeoQueries queries(file);
  QuestionSets sets;
  std::uniform_real_distribution<double> jitter(-0.25, 0.25);
  for (std::size_t i = 0; i < count && i < zips.size(); ++i) {
    sets.centres.push_back(zips[i]);
    sets.centrePoints.push_back(queries.position(zips[i]).position);
    const GeoPoint near = queries.position(zips[zips.size() - 1 - i]).position;
    // The braces fix the order of the two draws, latitude first, which keeps the random sequence
    // repeatable. Clamping holds the shifted point within the valid degrees; a longitude past 180
    // stops there and does not wrap round.
    sets.points.push_back({std::clamp(near.latitude + jitter(random), -90.0, 90.0),
                           std::clamp(near.longitude + jitter(random), -180.0, 180.0)});
  }
  return sets;
}

// The grid is the yardstick: its list is compared with those of the prepared scan, the unprepared
// reference and SQLite, so length and order count as well as content. Radius questions reach the
// grid by ZIP code and the others by position, which also tests the grid's lookup of the centre.
bool answersAgree(const GeoFile& file, SqliteRtree& sqlite, const QuestionSets& questions) {
  const GeoQueries queries(file);
  const ReferenceScan scan(file);
  std::size_t asked = 0, differing = 0;
  for (std::size_t i = 0; i < questions.centres.size(); ++i) {
    for (double radius : kRadii) {
      const NearResult grid = queries.near(questions.centres[i], radius, kMiles);
      ++asked;
      // The chain yields one true or false, so a question adds at most 1 however many backends
      // disagree with the grid.
      differing +=
          grid.zips != scan.near(questions.centrePoints[i], radius, kMiles).zips ||
          grid.zips != nearReference(file, questions.centrePoints[i], radius, kMiles).zips ||
          grid.zips != sqlite.near(questions.centrePoints[i], radius, kMiles).zips;
    }
  }
  for (GeoPoint point : questions.points) {
    for (std::size_t k : kNearestCounts) {
      const NearResult grid = queries.nearest(point, k, kMiles);
      ++asked;
      differing += grid.zips != scan.nearest(point, k, kMiles).zips ||
                   grid.zips != nearestReference(file, point, k, kMiles).zips ||
                   grid.zips != sqlite.nearest(point, k, kMiles).zips;
    }
  }
  std::printf("answers of the grid, the plain scan and SQLite: %zu questions, %zu differ\n\n",
              asked, differing);
  return differing == 0;
}

// Every backend is built or loaded before the first clock starts, so the times hold only the
// questions. Adding the result size to the volatile sink makes each answer count as used.
Timings timeBackends(const GeoFile& file, SqliteRtree& sqlite, const QuestionSets& questions,
                     int repetitions) {
  const GeoQueries queries(file);
  const ReferenceScan scan(file);  // every position prepared once, as SQLite loads once
  Timings timings;
  const std::size_t centres = questions.centres.size();
  for (double radius : kRadii) {
    auto& row = timings[radiusName(radius)];
    row["grid"] = timeQuestions(repetitions, centres, [&](std::size_t i) {
      sink = sink + queries.near(questions.centres[i], radius, kMiles).zips.size();
    });
    row["scan"] = timeQuestions(repetitions, centres, [&](std::size_t i) {
      sink = sink + nearReference(file, questions.centrePoints[i], radius, kMiles).zips.size();
    });
    row["prepared"] = timeQuestions(repetitions, centres, [&](std::size_t i) {
      sink = sink + scan.near(questions.centrePoints[i], radius, kMiles).zips.size();
    });
    row["sqlite"] = timeQuestions(repetitions, centres, [&](std::size_t i) {
      sink = sink + sqlite.near(questions.centrePoints[i], radius, kMiles).zips.size();
    });
  }
  const std::size_t points = questions.points.size();
  for (std::size_t k : kNearestCounts) {
    auto& row = timings[nearestName(k)];
    row["grid"] = timeQuestions(repetitions, points, [&](std::size_t i) {
      sink = sink + queries.nearest(questions.points[i], k, kMiles).zips.size();
    });
    row["scan"] = timeQuestions(repetitions, points, [&](std::size_t i) {
      sink = sink + nearestReference(file, questions.points[i], k, kMiles).zips.size();
    });
    row["prepared"] = timeQuestions(repetitions, points, [&](std::size_t i) {
      sink = sink + scan.nearest(questions.points[i], k, kMiles).zips.size();
    });
    row["sqlite"] = timeQuestions(repetitions, points, [&](std::size_t i) {
      sink = sink + sqlite.nearest(questions.points[i], k, kMiles).zips.size();
    });
  }
  return timings;
}

void printTimings(const Timings& timings, const ZipcodesTimes& npm) {
  std::printf(
      "Processor time of the asking thread per question, microseconds: median (lowest-highest)\n"
      "over the repetitions; zipcodes: node's process time. Ratios are of the medians. The plain\n"
      "scan reads every position from the file and computes its distance; the prepared scan\n"
      "keeps every position's sines and cosines, computed once (1.7 MB), as SQLite loads "
      "once.\n\n");
  std::printf(
      "| question | grid | plain scan | prepared scan | SQLite R*Tree | zipcodes (node) | "
      "grid/scan | "
      "grid/prepared | grid/SQLite | grid/zipcodes |\n");
  std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
  // The map would list its keys as text, with radius-100 before radius-25 and radius-5, so the
  // rows take their order from the lists of radii and counts.
  std::vector<std::string> order;
  for (double radius : kRadii) order.push_back(radiusName(radius));
  for (std::size_t k : kNearestCounts) order.push_back(nearestName(k));
  for (const std::string& name : order) {
    // at() throws when a question or backend was not timed, so timeBackends must have filled every
    // row. The zipcodes times may be absent and then become an unmeasured default, shown as "n/a".
    const auto& row = timings.at(name);
    const bool radius = name.rfind("radius", 0) == 0;
    const auto npmTimes = npm.byQuestion.find(name);
    const QuestionTimes zipcodes =
        npmTimes == npm.byQuestion.end() ? QuestionTimes{} : npmTimes->second;
    // Goals are upper limits on grid time over scan time: a twentieth for radius questions, a
    // fiftieth for nearest-1, none for nearest-10.
    const double scanGoal = radius ? 0.05 : name == "nearest-1" ? 0.02 : 0;
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(),
                cell(row.at("grid")).c_str(), cell(row.at("scan")).c_str(),
                cell(row.at("prepared")).c_str(), cell(row.at("sqlite")).c_str(),
                cell(zipcodes).c_str(), ratio(row.at("grid"), row.at("scan"), scanGoal).c_str(),
                ratio(row.at("grid"), row.at("prepared"), 0).c_str(),
                ratio(row.at("grid"), row.at("sqlite"), radius ? 0.2 : 0).c_str(),
                ratio(row.at("grid"), zipcodes, 0).c_str());
  }
  for (const auto& [name, found] : npm.averageFound) {
    std::printf(
        "zipcodes %s: %.1f ZIP codes found per question (its own data and rounded distances)\n",
        name.c_str(), found);
  }
  if (!npm.note.empty()) std::printf("zipcodes: %s\n", npm.note.c_str());
  std::printf("\n");
}

// Needs every to be at least 1, because a step of 0 would never leave the loop. With 10 ZIP codes
// and a step of 3, the centres are entries 0, 3, 6 and 9.
bool fullSweep(const GeoFile& file, std::size_t every, std::size_t points) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::uint32_t> centres;
  const std::vector<std::uint32_t> zips = placedZips(file);
  for (std::size_t i = 0; i < zips.size(); i += every) centres.push_back(zips[i]);
  const SweepReport radius = sweepRadius(file, centres, {5, 25}, kMiles);
  // Runs even when the radius sweep has found mismatches, so one run reports on both kinds of
  // question. The fixed seed asks the same points for the same file and count.
  const SweepReport nearest = sweepNearest(file, randomPoints(file, 2026, points), 10, kMiles);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "full comparison with the plain scan (%.0f s): radius 5 and 25 mi from %zu of %zu ZIP codes: "
      "%zu questions, %zu mismatches; nearest-10 of %zu random points: %zu mismatches\n",
      seconds, centres.size(), zips.size(), radius.queries, radius.mismatches, nearest.queries,
      nearest.mismatches);
  if (!radius.firstMismatch.empty()) std::printf("  first: %s\n", radius.firstMismatch.c_str());
  if (!nearest.firstMismatch.empty()) std::printf("  first: %s\n", nearest.firstMismatch.c_str());
  return radius.mismatches == 0 && nearest.mismatches == 0;
}

}  // namespace qvxhost::geo::bench
