// The service's own routes: health, the OpenAPI document, the page.
#include "serve/answer_response.h"
#include "serve/page_assets.h"
#include "serve/routes.h"

namespace qvxtool {
namespace {

// The OpenAPI 3 document of routeTable(): every route, its parameters and
// the content type of its answer.
nlohmann::ordered_json openApiDocument() {
  // ordered_json keeps insertion order, so the document lists the paths in the order of the route
  // table.
  nlohmann::ordered_json paths = nlohmann::ordered_json::object();
  for (const Route& route : routeTable()) {
    // The doubled braces matter: a list of name and value pairs becomes a JSON object, while a
    // single pair of braces would give a two-element array.
    nlohmann::ordered_json operation = {{"summary", route.summary}};
    nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
    for (const RouteParameter& parameter : route.parameters)
      parameters.push_back({{"name", parameter.name},
                            {"in", parameter.in},
                            {"required", parameter.required},
                            {"description", parameter.description},
                            {"schema", {{"type", "string"}}}});
    if (!parameters.empty()) operation["parameters"] = parameters;
    if (std::string_view(route.method) == "POST")
      operation["requestBody"] = {{"required", true},
                                  {"content",
                                   {{"text/csv", {{"schema", {{"type", "string"}}}}},
                                    {"application/x-ndjson", {{"schema", {{"type", "string"}}}}}}}};
    const nlohmann::ordered_json error = {
        {"description", "refused, not found or too large: {\"error\": ...}"},
        {"content", {{"application/json", {{"schema", {{"type", "object"}}}}}}}};
    operation["responses"] = {
        {"200",
         {{"description", "the answer"},
          {"content", {{route.contentType, {{"schema", {{"type", "string"}}}}}}}}},
        {"400", error},
        {"404", error}};
    // OpenAPI names the operations of a path in lower case. The arithmetic has no range check, so
    // a method must consist of capital letters only: 'G' is 71, 71 - 65 + 97 = 103, which is 'g'.
    std::string method = route.method;
    for (char& c : method) c = static_cast<char>(c - 'A' + 'a');
    // Indexing by pattern first lets two routes with the same pattern and different methods share
    // one path entry; the same pattern and method twice would keep only the later one.
    paths[route.pattern][method] = operation;
  }
  // The limits on radius and k come from the constants, so the text follows them when they change.
  // The casts to int drop any fraction, which std::to_string would print with six decimals for a
  // floating-point value.
  return {{"openapi", "3.0.3"},
          {"info",
           {{"title", "qvx serve"},
            {"version", "1"},
            {"description",
             "Offline United States ZIP code lookups. Limits: a request line, and the line "
             "with its headers, up to 16 KB (else 414, 431); a body up to --max-body, 64 MB "
             "by default (else 413); a radius up to " +
                 std::to_string(static_cast<int>(kMaxRadiusMiles)) + " mi or " +
                 std::to_string(static_cast<int>(kMaxRadiusKilometres)) + " km and k up to " +
                 std::to_string(kMaxNearest) +
                 " (else 400). Every error is a JSON object with \"error\"."}}},
          {"paths", paths}};
}

}  // namespace

// The date is read on each request from the index that is current at that moment. The temporary
// returned by current() lasts until the end of the return statement, by which time the JSON body
// has been made.
HttpResponse healthRoute(RouteContext& context) {
  return jsonResponse(200,
                      {{"status", "ok"}, {"data_date", context.indexes.current()->dataDate()}});
}

HttpResponse openApiRoute(RouteContext&) {
  // Built on the first request and kept until the program ends; initialization of a local static
  // is thread-safe, so concurrent first requests build it once.
  static const std::string document = openApiDocument().dump(2);
  return {200, "application/json", document, {}, {}, {}};
}

// The policy fits a page that carries its style and script inline: both need 'unsafe-inline', and
// connect-src 'self' lets the script call this server. A separate script, style sheet or font
// would be blocked until the policy names it.
HttpResponse pageRoute(RouteContext&) {
  return {200,
          "text/html; charset=utf-8",
          pageDocument(),
          {{"Content-Security-Policy",
            "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
            "connect-src 'self'; img-src data:; form-action 'none'; base-uri 'none'"}},
          {},
          {}};
}

const std::string& pageDocument() {
  static const std::string document = [] {
    std::string page(pageAsset("index.html"));
    // Replaces the first occurrence only and leaves the page as it is when the mark is absent. The
    // script goes in last, so a script mark inside the style text could be taken for the page's
    // own.
    const auto replace = [&page](std::string_view mark, std::string_view with) {
      const std::size_t at = page.find(mark);
      if (at != std::string::npos) page.replace(at, mark.size(), with);
    };
    replace("/*@STYLE@*/", pageAsset("style.css"));
    replace("/*@SCRIPT@*/", pageAsset("app.js"));
    return page;
  }();
  return document;
}

}  // namespace qvxtool
