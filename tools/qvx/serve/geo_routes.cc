// The geographic routes: each reads its arguments from the path or the query,
// refuses what would ask for unbounded work, and asks the host layer's
// geographic question that the qvx command of the same name asks.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "host/answers/geo_answers.h"
#include "serve/answer_response.h"
#include "serve/routes.h"

namespace qvxtool {
namespace {

using GeoLookup = qvxhost::Answer (*)(qvxhost::OpenIndex&, const qvxhost::Words&,
                                      const qvxhost::GeoOptions&);

HttpResponse geoLookup(RouteContext& context, GeoLookup query, const qvxhost::Words& words,
                       const qvxhost::GeoOptions& options) {
  const std::shared_ptr<ServedIndex> served = context.indexes.current();
  ServedIndex::Lease lease = served->lease();
  return answerResponse(query(lease.index(), words, options));
}

// Reads the unit argument into options; the refusal when it is neither mi
// nor km.
std::optional<HttpResponse> readUnit(const HttpRequest& request, qvxhost::GeoOptions& options) {
  const std::string unit = request.argument("unit");
  if (unit == "km") options.kilometres = true;
  if (unit.empty() || unit == "mi" || unit == "km") return std::nullopt;
  return jsonError(400, "unit must be mi or km");
}

// The whole of text as a number of type T; false for anything else.
template <typename T>
bool readWhole(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty();
}

// The point of the lat and lon arguments as the tool's POINT text, which the
// host layer reads and checks; the refusal when one is missing.
std::optional<HttpResponse> readPoint(const HttpRequest& request, std::string& point) {
  const std::string lat = request.argument("lat");
  const std::string lon = request.argument("lon");
  if (lat.empty() || lon.empty())
    return jsonError(400, "a point needs both lat and lon, in decimal degrees");
  point = lat + "," + lon;
  return std::nullopt;
}

}  // namespace

HttpResponse distanceRoute(RouteContext& context) {
  const HttpRequest& request = context.request;
  qvxhost::GeoOptions options;
  if (auto refused = readUnit(request, options)) return *refused;
  const std::string from = request.argument("from");
  const std::string to = request.argument("to");
  if (from.empty() || to.empty()) return jsonError(400, "distance needs both from and to");
  return geoLookup(context, qvxhost::distanceQuery, {from, to}, options);
}

HttpResponse nearRoute(RouteContext& context) {
  const HttpRequest& request = context.request;
  qvxhost::GeoOptions options;
  if (auto refused = readUnit(request, options)) return *refused;
  const double limit = options.kilometres ? kMaxRadiusKilometres : kMaxRadiusMiles;
  if (!readWhole(request.argument("radius"), options.radius) ||
      !(options.radius >= 0 && options.radius <= limit))
    return jsonError(400, "radius must be a number from 0 to " +
                              std::to_string(static_cast<int>(limit)) +
                              (options.kilometres ? " (km)" : " (mi)"));
  const std::string zip = request.argument("zip");
  const bool byPoint = !request.argument("lat").empty() || !request.argument("lon").empty();
  if (zip.empty() == !byPoint) return jsonError(400, "near takes zip, or lat and lon: one of them");
  if (!zip.empty()) return geoLookup(context, qvxhost::nearQuery, {zip}, options);
  if (auto refused = readPoint(request, options.point)) return *refused;
  return geoLookup(context, qvxhost::nearQuery, {}, options);
}

HttpResponse nearestRoute(RouteContext& context) {
  const HttpRequest& request = context.request;
  qvxhost::GeoOptions options;
  if (auto refused = readUnit(request, options)) return *refused;
  const std::string k = request.argument("k");
  if (!k.empty() && (!readWhole(k, options.k) || options.k < 1 || options.k > kMaxNearest))
    return jsonError(400, "k must be a whole number from 1 to " + std::to_string(kMaxNearest));
  std::string point;
  if (auto refused = readPoint(request, point)) return *refused;
  return geoLookup(context, qvxhost::nearestQuery, {point}, options);
}

HttpResponse countyRoute(RouteContext& context) {
  const std::shared_ptr<ServedIndex> served = context.indexes.current();
  ServedIndex::Lease lease = served->lease();
  return answerResponse(qvxhost::countyQuery(lease.index(), {context.path.at("zip")}));
}

HttpResponse countyZipsRoute(RouteContext& context) {
  const std::string& county = context.path.at("county");
  if (county.find_first_not_of(" \t") == std::string::npos)
    return jsonError(400, "the county is empty");
  const std::shared_ptr<ServedIndex> served = context.indexes.current();
  ServedIndex::Lease lease = served->lease();
  return answerResponse(
      qvxhost::countyZipsQuery(lease.index(), {context.path.at("state"), county}));
}

}  // namespace qvxtool
