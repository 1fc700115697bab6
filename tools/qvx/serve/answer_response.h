// answer_response.h: an answer of the host layer (host/answers/answer.h) as
// an HTTP response. The body is the object `qvx --json` prints for the same
// question, field for field; a failure adds "error" (the message, naming
// what was not found or refused) and, where the checker has them,
// "did_you_mean". Found is 200, not found 404, refused 400.
#ifndef QVX_TOOL_SERVE_ANSWER_RESPONSE_H
#define QVX_TOOL_SERVE_ANSWER_RESPONSE_H

#include "host/answers/answer.h"
#include "serve/http_types.h"

namespace qvxtool {

HttpResponse answerResponse(const qvxhost::Answer& answer);

// A JSON value as the body of a response with the given status.
HttpResponse jsonResponse(int status, const nlohmann::ordered_json& body);

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_ANSWER_RESPONSE_H
