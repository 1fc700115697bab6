/*
 * Finds the handler for a method and path by trying the patterns of one static table from the top,
 * and builds the JSON body of error answers. findRoute hands each pattern to matches, which cuts
 * pattern and path into segments and collects the values of the {name} ones. Those values reach
 * the handlers through RouteContext::path, so a placeholder's spelling ties the table to the
 * handler that reads it.
 */
#include "serve/routes.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace qvxtool {
namespace {

// Empty segments are dropped, so "/" gives no parts and "//v1/states" gives the same two as
// "/v1/states". The views point into path, whose characters must outlive the result.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    if (path.front() == '/') {
      path.remove_prefix(1);
      continue;
    }
    const std::size_t end = path.find('/');
    parts.push_back(path.substr(0, end));
    path = end == std::string_view::npos ? std::string_view() : path.substr(end);
  }
  return parts;
}

// Literal segments must be equal byte for byte, case included, and a {name} takes exactly one
// segment. "/v1/states/CA/zips" fits "/v1/states/{state}/zips": four segments each, with state set
// to "CA".
bool matches(std::string_view pattern, std::string_view path,
             std::map<std::string, std::string>& values) {
  // A trailing slash names another resource: "/v1/states/" is not "/v1/states".
  if (path.size() > 1 && path.back() == '/') return false;
  // The root path "/" passes the slash test above because its length is 1, and matches the pattern
  // "/" as two empty lists.
  const auto want = segments(pattern);
  const auto have = segments(path);
  if (want.size() != have.size()) return false;
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].size() > 2 && want[i].front() == '{')
      found[std::string(want[i].substr(1, want[i].size() - 2))] = std::string(have[i]);
    else if (want[i] != have[i])
      return false;
  }
  // Handed over only on a full match, so a pattern that fails at a later segment leaves values as
  // it was.
  values = std::move(found);
  return true;
}

constexpr const char* kJson = "application/json";
const RouteParameter kStatePath{"state", "path", true, "state code or name"};
const RouteParameter kUnit{"unit", "query", false, "mi (default) or km"};
// Optional because /v1/near takes a ZIP code instead of a point; /v1/nearest spells out its own
// required pair.
const RouteParameter kLat{"lat", "query", false, "latitude of the point, decimal degrees"};
const RouteParameter kLon{"lon", "query", false, "longitude of the point, decimal degrees"};

}  // namespace

// Built once, on the first call, and never changed, so the Route pointers findRoute returns stay
// valid while the program runs. The parameter lists only describe: marking one required makes
// nothing here check it, and handlers such as cityZipsRoute test their own arguments. Handlers
// read path values with at("zip") or at("state"), which throws for an unknown key, so renaming a
// placeholder in a pattern means changing its handler too.
const std::vector<Route>& routeTable() {
  static const std::vector<Route> routes = {
      {"GET",
       "/v1/zips/{zip}",
       "The city and state of a ZIP code, with its position, county and other names when the "
       "index has them (as qvx zip)",
       kJson,
       {{"zip", "path", true, "ZIP code: 90210, 2134, 90210-1234 or 902101234"}},
       zipRoute},
      {"GET",
       "/v1/cities",
       "The ZIP codes of a city (as qvx city)",
       kJson,
       {{"name", "query", true, "city name"}, {"state", "query", true, "state code or name"}},
       cityZipsRoute},
      {"GET",
       "/v1/cities/states",
       "The states having a city of this name (as qvx states-of)",
       kJson,
       {{"name", "query", true, "city name"}},
       cityStatesRoute},
      {"GET",
       "/v1/states",
       "Every state code in the index (as qvx states)",
       kJson,
       {},
       allStatesRoute},
      {"GET",
       "/v1/states/{state}",
       "The name of a state code (as qvx state-name), or the code of a state name (as qvx "
       "state-code)",
       kJson,
       {kStatePath},
       stateRoute},
      {"GET",
       "/v1/states/{state}/zips",
       "The ZIP codes of a state (as qvx state)",
       kJson,
       {kStatePath},
       stateZipsRoute},
      {"GET",
       "/v1/states/{state}/cities",
       "The cities of a state (as qvx cities)",
       kJson,
       {kStatePath},
       stateCitiesRoute},
      {"GET",
       "/v1/zips/{zip}/county",
       "The county of a ZIP code (as qvx county)",
       kJson,
       {{"zip", "path", true, "ZIP code"}},
       countyRoute},
      {"GET",
       "/v1/states/{state}/counties/{county}/zips",
       "The ZIP codes of a county (as qvx county-zips)",
       kJson,
       {kStatePath, {"county", "path", true, "county name, or FIPS code of 3 or 5 digits"}},
       countyZipsRoute},
      {"GET",
       "/v1/distance",
       "The great-circle distance between two ZIP codes (as qvx distance)",
       kJson,
       {{"from", "query", true, "ZIP code"}, {"to", "query", true, "ZIP code"}, kUnit},
       distanceRoute},
      {"GET",
       "/v1/near",
       "The ZIP codes within a radius of a ZIP code or a point, nearest first (as qvx near)",
       kJson,
       {{"zip", "query", false, "the ZIP code at the centre (or give lat and lon)"},
        kLat,
        kLon,
        {"radius", "query", true, "the radius, 0 to 500 mi or 0 to 800 km"},
        kUnit},
       nearRoute},
      {"GET",
       "/v1/nearest",
       "The k ZIP codes nearest to a point, nearest first (as qvx nearest)",
       kJson,
       {{"lat", "query", true, "latitude of the point, decimal degrees"},
        {"lon", "query", true, "longitude of the point, decimal degrees"},
        {"k", "query", false, "how many, 1 to 1000 (default 1)"},
        kUnit},
       nearestRoute},
      {"GET",
       "/v1/suggest",
       "City names for a typed text: prefix matches, then near names",
       kJson,
       {{"q", "query", true, "the text typed so far"},
        {"state", "query", false, "state code or name"},
        {"limit", "query", false, "at most this many names, 1 to 100 (default 10)"}},
       suggestRoute},
      {"POST",
       "/v1/check",
       "The verdict on every row of a CSV or NDJSON list (as qvx check --json, or as its CSV "
       "with format=csv)",
       "application/x-ndjson",
       {{"format", "query", false, "ndjson (default) or csv"},
        {"fix", "query", false, "1: write the corrections into fixable rows (as --fix)"},
        {"only_problems", "query", false, "1: leave out the rows that are ok"}},
       checkRoute},
      {"GET",
       "/healthz",
       "The service is up: the data date of the index served",
       kJson,
       {},
       healthRoute},
      {"GET", "/openapi.json", "This document", kJson, {}, openApiRoute},
      {"GET", "/", "The lookup and list-check page", "text/html", {}, pageRoute},
  };
  return routes;
}

// The first entry that fits both path and method wins, so a literal path would have to stand
// before a pattern that also covers it. A fit under another method only sets wrongMethod and the
// search goes on; read the flag when the result is null. In that case values may still hold what
// the rejected entry matched.
const Route* findRoute(const std::string& method, const std::string& path,
                       std::map<std::string, std::string>& values, bool& wrongMethod) {
  wrongMethod = false;
  for (const Route& route : routeTable()) {
    if (!matches(route.pattern, path, values)) continue;
    // HEAD runs the handler of the GET entry, so the table needs no entries of its own for it.
    if (method == route.method || (method == "HEAD" && std::string_view(route.method) == "GET"))
      return &route;
    wrongMethod = true;
  }
  return nullptr;
}

HttpResponse jsonError(int status, const std::string& message) {
  nlohmann::ordered_json body = {{"error", message}};
  HttpResponse response;
  response.status = status;
  response.contentType = kJson;
  // The message may carry bytes from the client that are not valid UTF-8. With the default error
  // handler dump would throw on them; replace writes U+FFFD instead. The indent of -1 keeps the
  // body on one line.
  response.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return response;
}

}  // namespace qvxtool
