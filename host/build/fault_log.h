// fault_log.h: the faults that `qvx build` finds in its input rows, kept in a
// bounded space however many there are, and reported in two parts: one line
// per kind of fault (how many rows, the first and last line, up to five
// examples), then at most maxDetails faults one per line, in the order found.
#ifndef QVX_HOST_BUILD_FAULT_LOG_H
#define QVX_HOST_BUILD_FAULT_LOG_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qvxhost {

enum class FaultKind {
  kMissingColumn,
  kControlByte,
  kBadZip,
  kEmptyCity,
  kBadState,
  kBadZipState,
  kDuplicate,
  kZipStateOfNoCity,
};
inline constexpr std::size_t kFaultKinds = 8;

// Where a row stands: the input file (an index into the names given to the
// log) and the line of the row's first byte.
struct Location {
  std::uint32_t file = 0;
  std::uint64_t line = 0;
};

// A text as a message shows it: quoted, with control bytes as \xNN.
std::string shownText(std::string_view text);

class FaultLog {
 public:
  // inputNames: the names of the input files, as the user gave them; they
  // must outlive the log.
  FaultLog(const std::vector<std::string>& inputNames, std::size_t maxDetails);

  // Records one fault of the row at `at`. detail: the whole message of its
  // detail line ("ZIP code '9021' is not five digits"); example: the short
  // text shown among the kind's examples, or empty when a line number says all.
  // REQUIRES: a row's faults are added together, rows in the order read.
  void add(FaultKind kind, Location at, std::string detail, std::string example);

  // No fault was added.
  bool empty() const { return faultCount_ == 0; }

  // "in.csv:3" (with one input file the name still stands, for editors).
  std::string where(Location at) const;

  // Writes the grouped lines, then the detail lines, then how many details
  // were left out.
  void print(std::FILE* out) const;

 private:
  struct Group {
    std::uint64_t rows = 0;
    Location first;
    Location last;
    bool lastSet = false;
    std::vector<std::string> examples;  // at most kExamples
  };
  std::string lines(const Group& group) const;

  const std::vector<std::string>& inputNames_;
  std::size_t maxDetails_;
  std::array<Group, kFaultKinds> groups_;
  std::vector<std::string> details_;  // at most maxDetails_
  std::uint64_t faultCount_ = 0;
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_FAULT_LOG_H
