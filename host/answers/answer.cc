/*
 * Shapes lookup outcomes into Answer objects and opens the index that lookups run on. Library
 * result codes pass through answerStatusOf to become a status, and toJson later picks fields by
 * that status. openIndex reports problems through its failure argument rather than by throwing one
 * of its own.
 */
#include "host/answers/answer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/info/index_locator.h"
#include "host/input/file_kind.h"

namespace qvxhost {

int answerStatusOf(std::int32_t resultCode) {
  if (resultCode == 0) return kAnswerFound;
  // Both ends are included: 104 and 109 give not found, while 103 and 110 fall through to refused.
  if (resultCode >= 104 && resultCode <= 109) return kAnswerNotFound;
  return kAnswerRefused;  // refused arguments (101 to 103), unreadable or damaged files
}

Answer Answer::failure(int status, std::string message) {
  Answer answer;
  answer.status = status;
  // The copy must come before the next line moves the text away.
  answer.reason = message;
  answer.message = std::move(message);
  return answer;
}

Answer Answer::fromResult(std::int32_t code, const std::string& what) {
  Answer answer = failure(answerStatusOf(code), what + ": " + qvx::DescribeResult(code) +
                                                    " (result " + std::to_string(code) + ")");
  // Replaces the full message that failure() stored, so the JSON reason holds neither `what` nor
  // the number, which has its own field.
  answer.reason = qvx::DescribeResult(code);
  answer.result = code;
  return answer;
}

nlohmann::ordered_json Answer::toJson() const {
  // Starting from the echo puts the arguments first, as the ordered object keeps insertion order.
  // An answer field with the same key as an argument would replace its value.
  nlohmann::ordered_json out = echo;
  out["found"] = status == kAnswerFound;
  if (status == kAnswerFound) {
    for (const auto& [key, value] : json.items()) out[key] = value;
  } else {
    out["reason"] = reason;
    if (result != 0) out["result"] = result;
    if (!meant.empty()) out["did_you_mean"] = meant;
  }
  return out;
}

bool openIndex(const std::string& indexOption, OpenIndex& index, Answer& failure) {
  const IndexLocation location = locateIndex(indexOption);
  if (location.path.empty()) {
    std::string message = "no index file: give --index PATH or set QVX_INDEX";
    if (!location.searched.empty()) {
      message += " (no default index at";
      for (const std::string& place : location.searched) message += " " + place;
      message += ")";
    }
    failure = Answer::failure(kAnswerRefused, message);
    return false;
  }
  qvx::Converter* converter = nullptr;
  const std::int32_t result = OpenQVXConverter(location.path.c_str(), &converter);
  if (result != qvx::ResultOk) {
    std::string what = "cannot open index " + location.path;
    // The result code says the file cannot be read; the system says why.
    if (result == qvx::ResultFileError) {
      // An irregular file is described in preference to the permission check. errno is read only
      // after access has failed, when it holds that call's cause.
      const std::string kind = describeIrregularFile(location.path);
      if (!kind.empty())
        what += " (" + kind + ")";
      else if (::access(location.path.c_str(), R_OK) != 0)
        what += " (" + std::string(std::strerror(errno)) + ")";
    }
    failure = Answer::fromResult(result, what);
    return false;
  }
  // From here the OpenIndex owns the converter; on the failure paths above, index is left
  // unchanged.
  index.converter.reset(converter);
  index.path = location.path;
  return true;
}

std::vector<std::string> drainCursor(qvx::ResultCursor& cursor) {
  std::vector<std::string> items;
  items.reserve(cursor.Count());
  // Rewinds first, so a cursor that was already partly read still yields its whole list.
  cursor.MoveFirst();
  // The text that Next hands out is overwritten by the following Next: copy it.
  for (const char* text = nullptr; cursor.Next(&text);) items.emplace_back(text);
  return items;
}

}  // namespace qvxhost
