// routes.h: the service's routes, one table entry each: the method, the path
// pattern ("{name}" stands for one path segment), what it answers, its
// parameters (for the OpenAPI document) and its handler. Adding a route is
// adding an entry to routeTable().
#ifndef QVX_TOOL_SERVE_ROUTES_H
#define QVX_TOOL_SERVE_ROUTES_H

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "serve/http_types.h"
#include "serve/index_holder.h"

namespace qvxtool {

struct RouteParameter {
  const char* name;
  const char* in;  // "path" or "query"
  bool required;
  const char* description;
};

struct RouteContext {
  const HttpRequest& request;
  std::map<std::string, std::string> path;  // the pattern's {name} segments
  IndexHolder& indexes;
};

struct Route {
  const char* method;
  const char* pattern;
  const char* summary;
  const char* contentType;  // of a successful answer
  std::vector<RouteParameter> parameters;
  std::function<HttpResponse(RouteContext&)> handler;
};

const std::vector<Route>& routeTable();

// The route that method and path name, with the path's {name} values; null
// when none. wrongMethod tells that the path matched under another method.
const Route* findRoute(const std::string& method, const std::string& path,
                       std::map<std::string, std::string>& values, bool& wrongMethod);

// The bounds of one geographic request, so that none asks for unbounded work:
// a radius (about the width of two large states) and a count of neighbours.
inline constexpr double kMaxRadiusMiles = 500;
inline constexpr double kMaxRadiusKilometres = 800;
inline constexpr std::size_t kMaxNearest = 1000;

// Handlers, by the concept of their file.
HttpResponse zipRoute(RouteContext& context);          // lookup_routes.cc
HttpResponse cityZipsRoute(RouteContext& context);     // lookup_routes.cc
HttpResponse cityStatesRoute(RouteContext& context);   // lookup_routes.cc
HttpResponse allStatesRoute(RouteContext& context);    // lookup_routes.cc
HttpResponse stateRoute(RouteContext& context);        // lookup_routes.cc
HttpResponse stateZipsRoute(RouteContext& context);    // lookup_routes.cc
HttpResponse stateCitiesRoute(RouteContext& context);  // lookup_routes.cc
HttpResponse distanceRoute(RouteContext& context);     // geo_routes.cc
HttpResponse nearRoute(RouteContext& context);         // geo_routes.cc
HttpResponse nearestRoute(RouteContext& context);      // geo_routes.cc
HttpResponse countyRoute(RouteContext& context);       // geo_routes.cc
HttpResponse countyZipsRoute(RouteContext& context);   // geo_routes.cc
HttpResponse suggestRoute(RouteContext& context);      // suggest_route.cc
HttpResponse checkRoute(RouteContext& context);        // check_route.cc
HttpResponse healthRoute(RouteContext& context);       // service_routes.cc
HttpResponse openApiRoute(RouteContext& context);      // service_routes.cc
HttpResponse pageRoute(RouteContext& context);         // service_routes.cc

// A JSON error body: {"error": message} and the fields of extra.
HttpResponse jsonError(int status, const std::string& message);

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_ROUTES_H
