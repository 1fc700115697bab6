// The lookup routes: each reads its words from the path or the query and asks
// the host layer's lookup that the qvx command of the same question asks.
#include "host/answers/place_answers.h"
#include "serve/answer_response.h"
#include "serve/routes.h"

namespace qvxtool {
namespace {

using Lookup = qvxhost::Answer (*)(qvxhost::OpenIndex&, const qvxhost::Words&);

HttpResponse lookup(RouteContext& context, Lookup query, const qvxhost::Words& words) {
  for (const std::string& word : words)
    if (word.empty()) return jsonError(400, "an argument is empty");
  const std::shared_ptr<ServedIndex> served = context.indexes.current();
  ServedIndex::Lease lease = served->lease();
  return answerResponse(query(lease.index(), words));
}

// The query argument `name`, or a 400 answer naming it in missing.
bool requireArgument(const RouteContext& context, const char* name, std::string& value,
                     HttpResponse& missing) {
  value = context.request.argument(name);
  if (!value.empty()) return true;
  missing = jsonError(400, std::string("the query argument '") + name + "' is missing");
  return false;
}

}  // namespace

HttpResponse zipRoute(RouteContext& context) {
  return lookup(context, qvxhost::zipQuery, {context.path.at("zip")});
}

HttpResponse cityZipsRoute(RouteContext& context) {
  std::string name, state;
  HttpResponse missing;
  if (!requireArgument(context, "name", name, missing) ||
      !requireArgument(context, "state", state, missing))
    return missing;
  return lookup(context, qvxhost::cityQuery, {name, state});
}

HttpResponse cityStatesRoute(RouteContext& context) {
  std::string name;
  HttpResponse missing;
  if (!requireArgument(context, "name", name, missing)) return missing;
  return lookup(context, qvxhost::statesOfQuery, {name});
}

HttpResponse allStatesRoute(RouteContext& context) {
  const std::shared_ptr<ServedIndex> served = context.indexes.current();
  ServedIndex::Lease lease = served->lease();
  return answerResponse(qvxhost::statesQuery(lease.index()));
}

HttpResponse stateRoute(RouteContext& context) {
  // Two characters are a code (qvx state-name), anything longer a name (qvx state-code).
  const std::string& state = context.path.at("state");
  return lookup(context, state.size() == 2 ? qvxhost::stateNameQuery : qvxhost::stateCodeQuery,
                {state});
}

HttpResponse stateZipsRoute(RouteContext& context) {
  return lookup(context, qvxhost::stateQuery, {context.path.at("state")});
}

HttpResponse stateCitiesRoute(RouteContext& context) {
  return lookup(context, qvxhost::citiesQuery, {context.path.at("state")});
}

}  // namespace qvxtool
