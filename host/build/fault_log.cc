/*
 * Gathers the faults of a build and prints them at the end. add files a fault under its kind,
 * where rows are counted and a few examples kept, and also as a detail line while there is room.
 * print then writes the groups in the order of FaultKind, the details, and the number of faults
 * left out. Past those limits only the counters go on growing.
 */
#include "host/build/fault_log.h"

namespace qvxhost {
namespace {

constexpr std::size_t kExamples = 5;

// What each kind's grouped line starts with, in the order of FaultKind.
constexpr std::array<const char*, kFaultKinds> kTitles = {
    "a column is missing",
    "a control byte in a field",
    "the ZIP code is not five digits",
    "the city is empty",
    "the state is not two letters",
    "the ZIP state is not two letters",
    "the ZIP code is on an earlier row",
    "the ZIP state is the state of no city in the input",
};

std::string plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string shownText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown = "'";
  for (const char c : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, pass unchanged instead of
    // comparing as negative; a tab becomes \x09.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown + "'";
}

FaultLog::FaultLog(const std::vector<std::string>& inputNames, std::size_t maxDetails)
    : inputNames_(inputNames), maxDetails_(maxDetails) {}

std::string FaultLog::where(Location at) const {
  return inputNames_[at.file] + ":" + std::to_string(at.line);
}

void FaultLog::add(FaultKind kind, Location at, std::string detail, std::string example) {
  ++faultCount_;
  Group& group = groups_[static_cast<std::size_t>(kind)];
  // A row with two faults of one kind (two fields with control bytes) counts once.
  const bool sameRow = group.lastSet && group.last.file == at.file && group.last.line == at.line;
  // Comparing with the last row alone is enough because a row's faults arrive together.
  if (!sameRow) {
    if (group.rows == 0) group.first = at;
    ++group.rows;
    group.last = at;
    group.lastSet = true;
  }
  if (!example.empty() && group.examples.size() < kExamples) {
    const std::string place =
        inputNames_.size() == 1 ? "line " + std::to_string(at.line) : where(at);
    group.examples.push_back(example + " (" + place + ")");
  }
  // Past the limit a fault is still counted in faultCount_, so print can tell how many are
  // missing.
  if (details_.size() < maxDetails_) details_.push_back(where(at) + ": " + detail);
}

std::string FaultLog::lines(const Group& group) const {
  const bool oneFile = inputNames_.size() == 1;
  const auto place = [&](Location at) { return oneFile ? std::to_string(at.line) : where(at); };
  if (group.rows == 1) return oneFile ? "line " + place(group.first) : place(group.first);
  return (oneFile ? "lines " : "from ") + place(group.first) + " to " + place(group.last);
}

void FaultLog::print(std::FILE* out) const {
  for (std::size_t k = 0; k < kFaultKinds; ++k) {
    const Group& group = groups_[k];
    if (group.rows == 0) continue;
    std::string line = std::string("  ") + kTitles[k] + ": " + plural(group.rows, "row", "rows") +
                       ", " + lines(group);
    for (std::size_t e = 0; e < group.examples.size(); ++e)
      line += (e == 0 ? "; e.g. " : ", ") + group.examples[e];
    // The text goes through %s because it may quote input that holds percent signs.
    std::fprintf(out, "%s\n", line.c_str());
  }
  for (const std::string& detail : details_) std::fprintf(out, "%s\n", detail.c_str());
  // With 50 faults and a limit of 20 this reports 30 more.
  if (faultCount_ > details_.size())
    std::fprintf(out,
                 "qvx: %s not shown (--max-errors N shows more, --report FILE writes every bad "
                 "row)\n",
                 plural(faultCount_ - details_.size(), "more fault", "more faults").c_str());
}

}  // namespace qvxhost
