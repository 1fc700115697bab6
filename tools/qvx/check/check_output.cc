/*
 * Formats checked rows as CSV lines or as one JSON object per line and gathers them in a buffer
 * that is written in large blocks. Column names have to be set before the first row, because CSV
 * puts them in the header and JSON uses them as keys. Both writeRow overloads flush once the
 * buffer is big enough, so the caller must flush once more at the end, and that result also covers
 * earlier write failures.
 */
#include "check/check_output.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "host/check/verdict_columns.h"

namespace qvxtool {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

// The bytes that make a CSV field quoted, as a table: one look per byte
// instead of four comparisons, on every field of every row.
constexpr std::array<bool, 256> kQuoted = [] {
  std::array<bool, 256> quoted{};
  for (const char c : {',', '"', '\n', '\r'}) quoted[static_cast<unsigned char>(c)] = true;
  return quoted;
}();

}  // namespace

void CheckWriter::setColumns(std::span<const std::string> names) {
  names_.assign(names.begin(), names.end());
  // JSON rows need only the stored names. Without names, CSV output has no header at all, not even
  // for the verdict columns.
  if (json_ || names.empty()) return;
  for (const std::string& name : qvxhost::verdictColumnNames(names)) {
    appendCsvField(name);
    buffer_.push_back(',');
  }
  for (const std::string& name : names) {
    appendCsvField(name);
    buffer_.push_back(',');
  }
  // Each field is followed by a comma, so the last comma turns into the line end.
  buffer_.back() = '\n';
}

void CheckWriter::appendCsvField(std::string_view text) {
  // The cast matters where char is signed: a byte of 0x80 or above would otherwise give an index
  // outside the table.
  const bool plain = std::none_of(text.begin(), text.end(),
                                  [](char c) { return kQuoted[static_cast<unsigned char>(c)]; });
  if (plain) {
    buffer_ += text;
    return;
  }
  buffer_.push_back('"');
  for (char c : text) {
    // A quote inside a quoted field is doubled: a"b is written as "a""b".
    if (c == '"') buffer_.push_back('"');
    buffer_.push_back(c);
  }
  buffer_.push_back('"');
}

template <typename Text>
void CheckWriter::appendCsvRow(std::span<const Text> values, std::span<const Text> extra,
                               const qvxhost::CheckResult& result) {
  for (const std::string_view value : qvxhost::verdictValues(result)) {
    appendCsvField(value);
    buffer_.push_back(',');
  }
  for (const std::string_view value : values) {
    appendCsvField(value);
    buffer_.push_back(',');
  }
  // Fields beyond the table's columns follow at the end and have no name in the header, so such a
  // line is longer than the others.
  for (const std::string_view value : extra) {
    appendCsvField(value);
    buffer_.push_back(',');
  }
  buffer_.back() = '\n';
}

void CheckWriter::writeRow(std::span<const std::string> values, std::span<const std::string> extra,
                           const std::string& file, std::uint64_t line,
                           const qvxhost::CheckResult& result) {
  if (json_) {
    // Only JSON needs views; they are built in members, which keep their capacity from row to row,
    // and point into the caller's strings.
    values_.assign(values.begin(), values.end());
    extra_.assign(extra.begin(), extra.end());
    writeJsonRow(values_, extra_, file, line, result);
  } else {
    appendCsvRow(values, extra, result);
  }
  // The result can be ignored here because failed_ remembers a failure for the final flush.
  if (buffer_.size() >= kFlushBytes) flush();
}

void CheckWriter::writeRow(std::span<const std::string_view> values,
                           std::span<const std::string_view> extra, const std::string& file,
                           std::uint64_t line, const qvxhost::CheckResult& result) {
  if (json_)
    writeJsonRow(values, extra, file, line, result);
  else
    appendCsvRow(values, extra, result);
  if (buffer_.size() >= kFlushBytes) flush();
}

void CheckWriter::writeJsonRow(std::span<const std::string_view> values,
                               std::span<const std::string_view> extra, const std::string& file,
                               std::uint64_t line, const qvxhost::CheckResult& result) {
  nlohmann::ordered_json row;
  row["file"] = file;
  row["line"] = line;
  const auto fieldNames = qvxhost::verdictFieldNames();
  const auto fieldValues = qvxhost::verdictValues(result);
  for (std::size_t i = 0; i < fieldNames.size(); ++i)
    row[std::string(fieldNames[i])] = std::string(fieldValues[i]);
  if (names_.empty()) {
    row["row"] = nlohmann::ordered_json(std::vector<std::string>(values.begin(), values.end()));
  } else {
    nlohmann::ordered_json own = nlohmann::ordered_json::object();
    // Needs a name for each value, so values must not be longer than names_. Columns zip, city,
    // zip give the keys zip, city and column_3.
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Two input columns of one name keep both values: the later one under
      // its column number.
      const std::string& name = names_[i];
      own[own.contains(name) ? "column_" + std::to_string(i + 1) : name] = std::string(values[i]);
    }
    row["row"] = std::move(own);
  }
  if (!extra.empty())
    row["extra"] = nlohmann::ordered_json(std::vector<std::string>(extra.begin(), extra.end()));
  // Texts are bytes as the input held them; bytes that are not UTF-8 are replaced.
  buffer_ += row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // Line breaks inside a text are escaped by dump, so this is the only one in the row.
  buffer_.push_back('\n');
}

bool CheckWriter::flush() {
  if (!buffer_.empty() && !failed_ &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
    failed_ = true;
  // Cleared even after a failure, so the buffer does not keep growing while later rows still
  // arrive.
  buffer_.clear();
  // fwrite may leave the data in the stream's own buffer, so an error such as a full disk may show
  // only here.
  if (!failed_ && std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace qvxtool
