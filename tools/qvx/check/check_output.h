// check_output.h: writes the rows of `qvx check` with their verdicts, as CSV
// (the input's columns, then status, reason, city_expected, state_expected,
// suggestion) or as one JSON object per row, through a buffer of its own.
#ifndef QVX_TOOL_CHECK_CHECK_OUTPUT_H
#define QVX_TOOL_CHECK_CHECK_OUTPUT_H

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/check/address_checker.h"
#include "host/check/table_check.h"

namespace qvxtool {

class CheckWriter {
 public:
  // out is borrowed and must outlive the writer.
  CheckWriter(std::FILE* out, bool json) : out_(out), json_(json) {}
  CheckWriter(const CheckWriter&) = delete;
  CheckWriter& operator=(const CheckWriter&) = delete;

  // The input's header row, or none (an empty span) when the input has no
  // header. CSV output writes the header line once, on the first call;
  // JSON output names each row's values after the header of its own file.
  void setHeader(std::span<const std::string> names);

  // One row: its fields as the input held them, with the city and state
  // columns' values replaced by `cityFix` and `stateFix` when those are given.
  // REQUIRES: cityColumn and stateColumn < fields.size() when fixes are given.
  using Fix = qvxhost::RowFix;
  void writeRow(std::span<const std::string> fields, std::uint64_t line,
                const qvxhost::CheckResult& result, const Fix& fix);

  // Writes out what is buffered; false when the output failed (now or before).
  bool flush();

 private:
  void appendCsvField(const std::string& text);
  void writeJsonRow(std::span<const std::string> fields, std::uint64_t line,
                    const qvxhost::CheckResult& result, const Fix& fix);

  std::FILE* out_;
  bool json_;
  bool headerWritten_ = false;
  bool failed_ = false;
  std::vector<std::string> header_;
  std::string buffer_;
};

}  // namespace qvxtool

#endif  // QVX_TOOL_CHECK_CHECK_OUTPUT_H
