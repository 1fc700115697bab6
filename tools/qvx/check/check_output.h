// check_output.h: writes the rows of `qvx check` with their verdicts, through
// a buffer of its own, as CSV or as one JSON object per row.
//
// CSV: the added columns first (verdict_columns.h: check_status,
// check_reason, ...), then the input's columns as merged_columns.h lays them
// out, then any extra fields of the row. Putting the added columns first
// keeps them under their names however many fields a row has.
// JSON: {"file", "line", "status", "reason", "zip_expected", "city_expected",
// "state_expected", "suggestion", "row", "extra"}: the input's values live in
// "row" (an object by column name, or an array when no input has a header)
// and "extra" (an array, only when the row has extra fields), so no input
// column can take the place of an added field.
#ifndef QVX_TOOL_CHECK_CHECK_OUTPUT_H
#define QVX_TOOL_CHECK_CHECK_OUTPUT_H

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/check/address_checker.h"

namespace qvxtool {

class CheckWriter {
 public:
  // out is borrowed and must outlive the writer.
  CheckWriter(std::FILE* out, bool json) : out_(out), json_(json) {}
  CheckWriter(const CheckWriter&) = delete;
  CheckWriter& operator=(const CheckWriter&) = delete;

  // The output's column names (empty when no input has a header); CSV output
  // writes its header line here. Call once, before the rows.
  void setColumns(std::span<const std::string> names);

  // One row: its values in the output's columns, the fields beyond them, and
  // where it came from.
  void writeRow(std::span<const std::string_view> values, std::span<const std::string_view> extra,
                const std::string& file, std::uint64_t line, const qvxhost::CheckResult& result);
  void writeRow(std::span<const std::string> values, std::span<const std::string> extra,
                const std::string& file, std::uint64_t line, const qvxhost::CheckResult& result);

  // Writes out what is buffered; false when the output failed (now or before).
  bool flush();

 private:
  void appendCsvField(std::string_view text);
  template <typename Text>
  void appendCsvRow(std::span<const Text> values, std::span<const Text> extra,
                    const qvxhost::CheckResult& result);
  void writeJsonRow(std::span<const std::string_view> values,
                    std::span<const std::string_view> extra, const std::string& file,
                    std::uint64_t line, const qvxhost::CheckResult& result);

  std::FILE* out_;
  bool json_;
  bool failed_ = false;
  std::vector<std::string> names_;
  std::vector<std::string_view> values_, extra_;  // a JSON row given as strings, as views
  std::string buffer_;
};

}  // namespace qvxtool

#endif  // QVX_TOOL_CHECK_CHECK_OUTPUT_H
