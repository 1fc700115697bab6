#include "check/check_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qvxtool {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;
constexpr const char* kAddedColumns[] = {"status", "reason", "city_expected", "state_expected",
                                         "suggestion"};

const std::string& fixedField(std::span<const std::string> fields, std::size_t i,
                              const CheckWriter::Fix& fix) {
  if (fix.city != nullptr && i == fix.cityColumn) return *fix.city;
  if (fix.state != nullptr && i == fix.stateColumn) return *fix.state;
  return fields[i];
}

}  // namespace

void CheckWriter::setHeader(std::span<const std::string> names) {
  header_.assign(names.begin(), names.end());
  if (json_ || headerWritten_ || names.empty()) return;
  headerWritten_ = true;
  for (const std::string& name : names) {
    appendCsvField(name);
    buffer_.push_back(',');
  }
  for (const char* name : kAddedColumns) {
    buffer_ += name;
    buffer_.push_back(',');
  }
  buffer_.back() = '\n';
}

void CheckWriter::appendCsvField(const std::string& text) {
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return c == ',' || c == '"' || c == '\n' || c == '\r';
  });
  if (plain) {
    buffer_ += text;
    return;
  }
  buffer_.push_back('"');
  for (char c : text) {
    if (c == '"') buffer_.push_back('"');
    buffer_.push_back(c);
  }
  buffer_.push_back('"');
}

void CheckWriter::writeRow(std::span<const std::string> fields, std::uint64_t line,
                           const qvxhost::CheckResult& result, const Fix& fix) {
  if (json_) {
    writeJsonRow(fields, line, result, fix);
  } else {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      appendCsvField(fixedField(fields, i, fix));
      buffer_.push_back(',');
    }
    buffer_ += qvxhost::verdictName(result.verdict);
    buffer_.push_back(',');
    appendCsvField(result.reason);
    buffer_.push_back(',');
    appendCsvField(result.cityExpected);
    buffer_.push_back(',');
    appendCsvField(result.stateExpected);
    buffer_.push_back(',');
    appendCsvField(result.suggestion);
    buffer_.push_back('\n');
  }
  if (buffer_.size() >= kFlushBytes) flush();
}

void CheckWriter::writeJsonRow(std::span<const std::string> fields, std::uint64_t line,
                               const qvxhost::CheckResult& result, const Fix& fix) {
  nlohmann::ordered_json row;
  row["line"] = line;
  if (header_.empty()) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < fields.size(); ++i) values.push_back(fixedField(fields, i, fix));
    row["fields"] = std::move(values);
  } else {
    // Values beyond the header's names are kept by their column number.
    for (std::size_t i = 0; i < fields.size(); ++i)
      row[i < header_.size() ? header_[i] : "column_" + std::to_string(i + 1)] =
          fixedField(fields, i, fix);
  }
  row["status"] = qvxhost::verdictName(result.verdict);
  row["reason"] = result.reason;
  row["city_expected"] = result.cityExpected;
  row["state_expected"] = result.stateExpected;
  row["suggestion"] = result.suggestion;
  // Texts are bytes as the input held them; bytes that are not UTF-8 are replaced.
  buffer_ += row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  buffer_.push_back('\n');
}

bool CheckWriter::flush() {
  if (!buffer_.empty() && !failed_ &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
    failed_ = true;
  buffer_.clear();
  if (!failed_ && std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

}  // namespace qvxtool
