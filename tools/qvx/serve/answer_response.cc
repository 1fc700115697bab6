#include "serve/answer_response.h"

namespace qvxtool {

HttpResponse jsonResponse(int status, const nlohmann::ordered_json& body) {
  // Names are bytes as the index holds them; bytes that are not UTF-8 are replaced,
  // as the tool does.
  return {status,
          "application/json",
          body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
          {},
          {},
          {}};
}

HttpResponse answerResponse(const qvxhost::Answer& answer) {
  nlohmann::ordered_json body = answer.toJson();
  if (answer.status == qvxhost::kAnswerFound) return jsonResponse(200, body);
  body["error"] = answer.message;
  return jsonResponse(answer.status == qvxhost::kAnswerNotFound ? 404 : 400, body);
}

}  // namespace qvxtool
