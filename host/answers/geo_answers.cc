/*
 * Answers geographic questions about an index: distances, nearby ZIP codes and counties. The query
 * functions parse their words, obtain the companion positions file, run one query on it and shape
 * the result as an Answer. A GeoCompanion carries either an open file or the failure to report, so
 * its file is tested before it is used. The queries object works on that file by reference, and
 * the local shared pointer keeps the companion alive while it runs.
 */
#include "host/answers/geo_answers.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "host/geo/geo_file.h"
#include "host/geo/geo_queries.h"
#include "host/text/place_texts.h"

namespace qvxhost {
namespace {

using qvxhost::geo::DistanceUnit;
using qvxhost::geo::GeoOutcome;

// Reads the same flag as unitOf, so the printed unit and the computed one agree; a new unit has to
// be added to both.
const char* unitName(const GeoOptions& options) { return options.kilometres ? "km" : "mi"; }
DistanceUnit unitOf(const GeoOptions& options) {
  return options.kilometres ? DistanceUnit::kilometres : DistanceUnit::miles;
}

// A distance as text: two decimals, as precise as positions of 4 decimals allow.
std::string shownDistance(double distance) {
  // Only the text output is rounded: 3.14159 is shown as "3.14", while the JSON receives the
  // unrounded number. snprintf cuts a longer text to the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", distance);
  return text;
}

// The failure of an outcome other than ok; about names the subject.
Answer failedGeo(GeoOutcome outcome, const std::string& about) {
  // Only an invalid argument counts as refused; other outcomes passed here mean that the lookup
  // found nothing.
  const int status = outcome == GeoOutcome::invalidArgument ? kAnswerRefused : kAnswerNotFound;
  return Answer::failure(status, about + ": " + qvxhost::geo::describeOutcome(outcome));
}

// On text that is not a ZIP code this returns nullopt and fills failure; on success failure is
// left untouched, so callers return it only after a nullopt.
std::optional<std::uint32_t> zipOf(const std::string& text, Answer& failure) {
  const std::optional<std::uint32_t> number = zipNumberOf(text);
  if (!number)
    failure = Answer::failure(kAnswerRefused, "'" + text + "' is not a ZIP code: " +
                                                  qvx::DescribeResult(qvx::ResultInvalidZip));
  return number;
}

// The list of ZIP codes with their distances, text and JSON.
Answer nearAnswer(const qvxhost::geo::NearResult& near, const GeoOptions& options,
                  nlohmann::ordered_json echo) {
  Answer answer;
  answer.echo = std::move(echo);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const qvxhost::geo::ZipDistance& item : near.zips) {
    const std::string zip = zipText(item.zip);
    answer.lines.push_back(zip + " " + shownDistance(item.distance) + " " + unitName(options));
    // Pairs that begin with a string become one JSON object, so each item reads {"zip": ...,
    // "distance": ...}.
    list.push_back({{"zip", zip}, {"distance", item.distance}});
  }
  // An empty list still makes an answer with status found and an empty "zips" array.
  answer.json = {{"unit", unitName(options)}, {"zips", std::move(list)}};
  return answer;
}

}  // namespace

// A companion opened here is not stored in the index, so without an attached one each call opens
// the file again.
std::shared_ptr<const GeoCompanion> geoCompanionOf(const OpenIndex& index) {
  return index.companion ? index.companion : openGeoCompanion(index);
}

// The result is never null. A file that cannot be opened leaves `file` empty and puts the answer
// to report in `failure`.
std::shared_ptr<const GeoCompanion> openGeoCompanion(const OpenIndex& index) {
  auto companion = std::make_shared<GeoCompanion>();
  qvxhost::geo::OpenResult opened = qvxhost::geo::GeoFile::openBeside(index.path);
  if (opened.status == qvxhost::geo::GeoOpenStatus::ok) {
    companion->file = std::move(opened.file);
  } else {
    const bool missing = opened.status == qvxhost::geo::GeoOpenStatus::missing;
    // A missing file counts as not found, since the index simply has no positions; a file that is
    // there but does not open counts as refused.
    companion->failure = Answer::failure(missing ? kAnswerNotFound : kAnswerRefused, opened.error);
    // The message names the file for the person at the console; the JSON
    // reason names no path, as a web answer must not.
    companion->failure.reason = missing ? "no positions in this index"
                                        : "the positions file beside this index cannot be used";
  }
  return companion;
}

// Adds to an answer that stands without geography, so nothing here is reported as a failure: with
// no companion file, json stays as it was. The three lookups are judged separately, so a ZIP code
// without a position can still get its county.
void addZipGeography(OpenIndex& index, std::uint32_t zip, nlohmann::ordered_json& json) {
  const std::shared_ptr<const GeoCompanion> companion = geoCompanionOf(index);
  if (!companion->file) return;
  const qvxhost::geo::GeoQueries queries(*companion->file);
  const qvxhost::geo::PositionResult position = queries.position(zip);
  if (position.outcome == GeoOutcome::ok) {
    json["latitude"] = position.position.latitude;
    json["longitude"] = position.position.longitude;
  }
  const qvxhost::geo::CountyResult county = queries.county(zip);
  if (county.outcome == GeoOutcome::ok) {
    // Empty texts are left out, so a reader of the JSON sees a key only when there is a value.
    if (!county.county.name.empty()) json["county"] = county.county.name;
    if (!county.county.fips.empty()) json["county_fips"] = county.county.fips;
  }
  const qvxhost::geo::OtherNamesResult other = queries.otherNames(zip);
  if (other.outcome == GeoOutcome::ok && !other.names.empty()) json["other_names"] = other.names;
}

// Needs two words; their number is not checked here.
Answer distanceQuery(OpenIndex& index, const Words& words, const GeoOptions& options) {
  Answer failure;
  const auto from = zipOf(words[0], failure);
  // The second word is parsed only if the first was valid, so failure describes the first bad
  // word.
  const auto to = from ? zipOf(words[1], failure) : std::nullopt;
  if (!from || !to) return failure;
  const std::shared_ptr<const GeoCompanion> companion = geoCompanionOf(index);
  if (!companion->file) return companion->failure;
  const qvxhost::geo::GeoQueries queries(*companion->file);
  const qvxhost::geo::DistanceResult distance = queries.distance(*from, *to, unitOf(options));
  // The echo is rebuilt from the parsed number, so it shows the canonical form and not the text as
  // typed.
  const std::string a = zipText(*from);
  const std::string b = zipText(*to);
  if (distance.outcome != GeoOutcome::ok) return failedGeo(distance.outcome, a + " to " + b);
  Answer answer;
  answer.echo = {{"from", a}, {"to", b}};
  answer.lines.push_back(shownDistance(distance.distance) + " " + unitName(options));
  answer.json = {{"distance", distance.distance}, {"unit", unitName(options)}};
  return answer;
}

Answer nearQuery(OpenIndex& index, const Words& words, const GeoOptions& options) {
  // NaN is not below 0, so the isfinite test is what refuses it, along with infinity.
  if (options.radius < 0 || !std::isfinite(options.radius))
    return Answer::failure(kAnswerRefused, "near needs --radius, a distance of 0 or more");
  // The two sides are equal when both the ZIP code and the point are given or when neither is, and
  // both cases are refused.
  if (words.empty() == options.point.empty())
    return Answer::failure(kAnswerRefused, "near takes a ZIP code or --point LAT,LON, one of them");
  const std::shared_ptr<const GeoCompanion> companion = geoCompanionOf(index);
  if (!companion->file) return companion->failure;
  const qvxhost::geo::GeoQueries queries(*companion->file);
  if (!options.point.empty()) {
    // The point is read after the companion check, so without a usable positions file that failure
    // is reported even if the point is malformed.
    const auto point = readPointText(options.point);
    if (!point)
      return Answer::failure(
          kAnswerRefused, "'" + options.point + "' is not a point: LATITUDE,LONGITUDE in degrees");
    const auto near = queries.near(qvxhost::geo::GeoPoint{point->latitude, point->longitude},
                                   options.radius, unitOf(options));
    if (near.outcome != GeoOutcome::ok) return failedGeo(near.outcome, options.point);
    return nearAnswer(near, options,
                      {{"latitude", point->latitude},
                       {"longitude", point->longitude},
                       {"radius", options.radius}});
  }
  Answer failure;
  // words[0] exists here: the point is empty, so the check above has made sure that words is not.
  const auto zip = zipOf(words[0], failure);
  if (!zip) return failure;
  const auto near = queries.near(*zip, options.radius, unitOf(options));
  const std::string centre = zipText(*zip);
  if (near.outcome != GeoOutcome::ok) return failedGeo(near.outcome, centre);
  return nearAnswer(near, options, {{"zip", centre}, {"radius", options.radius}});
}

Answer nearestQuery(OpenIndex& index, const Words& words, const GeoOptions& options) {
  const auto point = readPointText(words[0]);
  if (!point)
    return Answer::failure(kAnswerRefused,
                           "'" + words[0] + "' is not a point: LATITUDE,LONGITUDE in degrees");
  // Checked before the companion is fetched, so a bad count is reported whether or not the index
  // has positions.
  if (options.k == 0) return Answer::failure(kAnswerRefused, "-k is at least 1");
  const std::shared_ptr<const GeoCompanion> companion = geoCompanionOf(index);
  if (!companion->file) return companion->failure;
  const qvxhost::geo::GeoQueries queries(*companion->file);
  const auto nearest = queries.nearest(qvxhost::geo::GeoPoint{point->latitude, point->longitude},
                                       options.k, unitOf(options));
  if (nearest.outcome != GeoOutcome::ok) return failedGeo(nearest.outcome, words[0]);
  // Shares the list form of nearQuery; only the echo differs, naming k instead of a radius.
  return nearAnswer(
      nearest, options,
      {{"latitude", point->latitude}, {"longitude", point->longitude}, {"k", options.k}});
}

Answer countyQuery(OpenIndex& index, const Words& words) {
  Answer failure;
  const auto zip = zipOf(words[0], failure);
  if (!zip) return failure;
  const std::shared_ptr<const GeoCompanion> companion = geoCompanionOf(index);
  if (!companion->file) return companion->failure;
  const qvxhost::geo::GeoQueries queries(*companion->file);
  const qvxhost::geo::CountyResult county = queries.county(*zip);
  const std::string text = zipText(*zip);
  if (county.outcome != GeoOutcome::ok) return failedGeo(county.outcome, text);
  // An ok outcome can still carry no county. Either the name or the FIPS code alone is enough for
  // an answer.
  if (county.county.name.empty() && county.county.fips.empty())
    return Answer::failure(kAnswerNotFound, text + ": no county known");
  Answer answer;
  answer.echo = {{"zip", text}};
  // The code in parentheses is dropped when it is empty, giving "name, state" alone.
  answer.lines.push_back(county.county.name + ", " + county.county.state +
                         (county.county.fips.empty() ? "" : " (" + county.county.fips + ")"));
  // Unlike addZipGeography, this keeps all three keys even when a text is empty, so the object has
  // a fixed shape.
  answer.json = {{"county", county.county.name},
                 {"state", county.county.state},
                 {"county_fips", county.county.fips}};
  return answer;
}

Answer countyZipsQuery(OpenIndex& index, const Words& words) {
  const std::string state = canonicalState(*index.converter->GetStateNames(), words[0]);
  // Everything after the state is joined into one county name, so a name of several words needs no
  // quoting. At least one word must be present, as begin() + 1 would otherwise pass the end.
  const std::string county = joinWords(Words(words.begin() + 1, words.end()));
  const std::shared_ptr<const GeoCompanion> companion = geoCompanionOf(index);
  if (!companion->file) return companion->failure;
  const qvxhost::geo::GeoQueries queries(*companion->file);
  const qvxhost::geo::ZipListResult zips = queries.countyZips(state, county);
  if (zips.outcome != GeoOutcome::ok) return failedGeo(zips.outcome, county + ", " + state);
  // An ok outcome with an empty list means that no county matched; it is turned into not found
  // here instead of an empty success.
  if (zips.zips.empty())
    return Answer::failure(kAnswerNotFound, "no county " + county + " in " + state);
  Answer answer;
  answer.echo = {{"state", state}, {"county", county}};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const std::uint32_t zip : zips.zips) {
    answer.lines.push_back(zipText(zip));
    // Reuses the line just added, so the text and JSON lists hold the same ZIP codes in the same
    // order.
    list.push_back(answer.lines.back());
  }
  answer.json = {{"zips", std::move(list)}};
  return answer;
}

}  // namespace qvxhost
