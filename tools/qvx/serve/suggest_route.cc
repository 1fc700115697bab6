// GET /v1/suggest: city names for an autocomplete box, per key press.
#include <charconv>

#include "serve/answer_response.h"
#include "serve/routes.h"

namespace qvxtool {

HttpResponse suggestRoute(RouteContext& context) {
  constexpr std::size_t kDefaultLimit = 10;
  constexpr std::size_t kMaxLimit = 100;
  const std::string typed = context.request.argument("q");
  const std::string state = context.request.argument("state");
  const std::string limitText = context.request.argument("limit");
  std::size_t limit = kDefaultLimit;
  if (!limitText.empty()) {
    // from_chars takes no leading space or plus sign and stops at the first other character, so
    // "20x" is caught by the end check. On overflow it leaves limit at the default, which is why
    // the error code is tested too.
    const auto [end, error] =
        std::from_chars(limitText.data(), limitText.data() + limitText.size(), limit);
    if (error != std::errc() || end != limitText.data() + limitText.size() || limit == 0 ||
        limit > kMaxLimit)
      return jsonError(400, "limit must be a number from 1 to 100");
  }
  if (typed.empty()) return jsonError(400, "the query argument 'q' is missing");
  // Holding the pointer keeps this index alive for the whole request, even if another becomes
  // current. The lease is declared after it and is therefore destroyed before it.
  const std::shared_ptr<ServedIndex> served = context.indexes.current();
  ServedIndex::Lease lease = served->lease();
  nlohmann::ordered_json body = {{"q", typed}};
  if (!state.empty()) body["state"] = state;
  body["cities"] =
      served->cityNames().suggest(typed, state, limit, lease.checker(), *lease.index().converter);
  return jsonResponse(200, body);
}

}  // namespace qvxtool
