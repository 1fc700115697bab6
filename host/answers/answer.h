// answer.h: the outcome of one lookup, shaped once for every front end: the
// qvx tool prints it as text or JSON, the web service sends its JSON.
//
// In JSON every outcome is one object: the echoed arguments, then "found",
// then either the answer's fields or "reason" (and "result", the library's
// code, when one is behind the failure).
//
// This room (and only this one) uses nlohmann-json: it is its own library,
// qvx_answers, so that the rest of the host layer stays standard-library only.
#ifndef QVX_HOST_ANSWERS_ANSWER_H
#define QVX_HOST_ANSWERS_ANSWER_H

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvxconv.h"

namespace qvxhost {

// An answer's status; the qvx tool exits with it.
inline constexpr int kAnswerFound = 0;
// The lookup found nothing.
inline constexpr int kAnswerNotFound = 1;
// The arguments were refused (101 to 103), or a file cannot be opened or read.
inline constexpr int kAnswerRefused = 2;

// The status that a result code of the library stands for.
int answerStatusOf(std::int32_t resultCode);

struct Answer {
  int status = kAnswerFound;
  std::string message;             // for status != 0: the cause, in words
  std::string reason;              // for status != 0: the cause for JSON, without the echo
  std::int32_t result = 0;         // the library's code behind a failure; 0 when none
  std::vector<std::string> lines;  // text output, one answer per line
  std::vector<std::string> notes;  // remarks for the reader, also on success
  nlohmann::ordered_json echo = nlohmann::ordered_json::object();  // arguments, canonical
  nlohmann::ordered_json json = nlohmann::ordered_json::object();  // the answer's fields
  // Places a name that found nothing most likely meant ("SAINT LOUIS, MO"),
  // nearest first; in the message, and as "did_you_mean" in the JSON object.
  std::vector<std::string> meant;

  // A failure that no result code of the library is behind.
  static Answer failure(int status, std::string message);
  // A failure for a nonzero result code of the library: names the code's
  // meaning and number after `what`.
  static Answer fromResult(std::int32_t code, const std::string& what);

  // The one JSON object of this outcome.
  nlohmann::ordered_json toJson() const;
};

struct GeoCompanion;  // geo_answers.h

// The converter of an open index and the path it was opened from.
struct OpenIndex {
  std::unique_ptr<qvx::Converter> converter;
  std::string path;
  // The companion file, when a front end that asks many questions of one
  // index opened it once (attachCompanion, geo_answers.h); null: each
  // geographic question opens it anew.
  std::shared_ptr<const GeoCompanion> companion;
};

// Opens the index that indexOption names (empty: $QVX_INDEX, else the
// default index); on failure sets `failure` to the answer to report.
bool openIndex(const std::string& indexOption, OpenIndex& index, Answer& failure);

// Every text of a cursor, first to last.
std::vector<std::string> drainCursor(qvx::ResultCursor& cursor);

}  // namespace qvxhost

#endif  // QVX_HOST_ANSWERS_ANSWER_H
