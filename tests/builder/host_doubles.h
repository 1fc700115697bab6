// Host-side objects for build tests: a sink that records every report and a
// cancel flag that answers yes from a chosen poll or once a chosen report
// has been seen.
#ifndef QVX_TESTS_BUILDER_HOST_DOUBLES_H
#define QVX_TESTS_BUILDER_HOST_DOUBLES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qvxconv.h"

namespace qvx::internal::testing {

struct Report {
  std::string text;
  float fraction;
  bool operator==(const Report&) const = default;
};

class CancelAt;

class RecordingSink : public ProgressSink {
 public:
  int Report(const ProgressInfo* info, std::int32_t reserved) override {
    reports.push_back({info->text, info->fraction});
    reservedSeen.push_back(reserved);
    if (trigger != nullptr && reports.back().text == triggerText &&
        reports.back().fraction == triggerFraction) {
      *trigger = true;
    }
    return 0;
  }

  // The messages, each once, in the order they first appeared.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& r : reports) {
      if (out.empty() || out.back() != r.text) out.push_back(r.text);
    }
    return out;
  }

  std::vector<testing::Report> reports;
  std::vector<std::int32_t> reservedSeen;
  // When set, *trigger becomes true once the report (triggerText,
  // triggerFraction) has been made.
  bool* trigger = nullptr;
  std::string triggerText;
  float triggerFraction = 0;
};

// Answers nonzero from its answerFrom-th call on (1-based; 0: never), or
// whenever *trigger is true.
class CancelAt : public CancelFlag {
 public:
  explicit CancelAt(std::uint32_t answerFrom = 0) : answerFrom(answerFrom) {}
  std::int32_t IsCancelled() override {
    ++calls;
    if (trigger) return 1;
    return (answerFrom != 0 && calls >= answerFrom) ? 1 : 0;
  }
  std::uint32_t answerFrom;
  std::uint32_t calls = 0;
  bool trigger = false;
};

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_BUILDER_HOST_DOUBLES_H
