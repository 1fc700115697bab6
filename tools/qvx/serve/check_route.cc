// POST /v1/check: the verdicts of `qvx check` on a list sent as the body.
//
// A CSV or TSV body is read as qvx check reads a file; an NDJSON body (one
// object per line, the first object's keys naming the columns) is turned
// into such a table first. The answer is what `qvx check --json` writes
// (format=csv: what `qvx check` writes), rows in the body's order.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "check/check_output.h"
#include "host/check/list_checker.h"
#include "host/input/merged_columns.h"
#include "host/input/table_reader.h"
#include "serve/answer_response.h"
#include "serve/routes.h"

namespace qvxtool {
namespace {

// A CSV field, quoted when it must be.
void appendCsvField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// An NDJSON body as a CSV table with a header, and the body's line of each
// row; false with error set when a line is not a JSON object.
bool ndjsonToTable(const std::string& body, std::string& table, std::vector<std::uint64_t>& lines,
                   std::string& error) {
  std::vector<std::string> header;
  std::uint64_t lineNumber = 0;
  for (std::size_t start = 0; start < body.size();) {
    std::size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    const std::string line = body.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
    if (!row.is_object()) {
      error = "line " + std::to_string(lineNumber) + " is not a JSON object";
      return false;
    }
    if (header.empty()) {
      for (const auto& item : row.items()) header.push_back(item.key());
      if (header.empty()) {
        error = "line " + std::to_string(lineNumber) + " has no fields";
        return false;
      }
      for (const std::string& name : header) {
        appendCsvField(table, name);
        table.push_back(',');
      }
      table.back() = '\n';
    }
    for (const std::string& name : header) {
      const auto value = row.find(name);
      if (value != row.end())
        appendCsvField(table, value->is_string() ? value->get<std::string>()
                              : value->is_null() ? std::string()
                                                 : value->dump());
      table.push_back(',');
    }
    table.back() = '\n';
    lines.push_back(lineNumber);
  }
  return true;
}

bool isNdjson(const HttpRequest& request) {
  const auto type = request.headers.find("content-type");
  if (type != request.headers.end() && type->second.find("json") != std::string::npos) return true;
  const std::size_t first = request.body.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return first != std::string::npos && request.body[first] == '{';
}

// The table as a descriptor the table reader can read; -1 when it cannot be had.
int tableDescriptor(const std::string& table) {
  const int fd = ::memfd_create("qvx-check", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < table.size()) {
    const ssize_t n = ::write(fd, table.data() + written, table.size() - written);
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

bool flagArgument(const HttpRequest& request, const char* name) {
  const std::string value = request.argument(name);
  return value == "1" || value == "true";
}

// Checks every row of the list in reader as `qvx check` checks one input,
// writing each (or each that is not ok) to writer; lines, when given, are
// the NDJSON body's lines of the rows. Returns why the list could not be
// checked to its end, or an empty text.
std::string checkList(qvxhost::TableReader& reader, qvxhost::AddressChecker& addressChecker,
                      CheckWriter& writer, bool fix, bool onlyProblems,
                      const std::vector<std::uint64_t>* lines) {
  qvxhost::TableRow row;
  const auto readerStop = [&reader] {
    if (reader.error().empty()) return std::string();
    std::string message = reader.error();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return "line " + std::to_string(reader.errorLine()) + ": " + message;
  };
  if (!reader.next(row)) return readerStop();
  const qvxhost::MappingResult mapped =
      qvxhost::mapColumns(row.fields(), reader.delimiter(), qvxhost::MappingOptions());
  if (!mapped.map) {
    std::string message = mapped.error;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
  }
  const qvxhost::ColumnMap& map = *mapped.map;
  qvxhost::MergedColumns merged;
  const std::span<const std::string> first = row.fields();
  const std::size_t table = merged.addTable(
      map.firstRowIsHeader ? first : std::span<const std::string>(), map, first.size());
  writer.setColumns(merged.hasHeader() ? merged.names() : std::vector<std::string>());
  const std::size_t width = merged.placesOf(table).size();
  qvxhost::ListChecker checker(addressChecker);
  std::vector<std::string> fields;
  std::vector<std::string> values;
  std::size_t rowIndex = 0;
  for (bool haveRow = !map.firstRowIsHeader || reader.next(row); haveRow;
       haveRow = reader.next(row)) {
    const qvxhost::CheckResult result = checker.checkRow(row, map);
    const std::uint64_t line = lines != nullptr ? (*lines)[rowIndex] : row.line();
    ++rowIndex;
    if (onlyProblems && result.verdict == qvxhost::Verdict::kOk) continue;
    fields.assign(row.fields().begin(), row.fields().end());
    if (fix) qvxhost::applyFix(result, map, fields);
    merged.place(table, fields, values);
    const std::span<const std::string> extra =
        std::span<const std::string>(fields).subspan(std::min(width, fields.size()));
    writer.writeRow(values, extra, "request", line, result);
  }
  return readerStop();
}

}  // namespace

HttpResponse checkRoute(RouteContext& context) {
  const HttpRequest& request = context.request;
  const std::string format = request.argument("format");
  if (!format.empty() && format != "csv" && format != "ndjson")
    return jsonError(400, "format must be ndjson or csv");
  const bool ndjson = isNdjson(request);
  std::string converted;
  std::vector<std::uint64_t> ndjsonLines;
  std::string error;
  if (ndjson && !ndjsonToTable(request.body, converted, ndjsonLines, error))
    return jsonError(400, error);
  const int fd = tableDescriptor(ndjson ? converted : request.body);
  if (fd < 0) return jsonError(503, "cannot take the list in now");

  char* output = nullptr;
  std::size_t outputSize = 0;
  std::FILE* out = ::open_memstream(&output, &outputSize);
  std::string stop;  // why the list could not be checked to its end
  bool written = false;
  {
    CheckWriter writer(out, format != "csv");
    qvxhost::TableReader reader(fd);
    reader.keepOverLimitRows();
    const bool fix = flagArgument(request, "fix");
    const bool onlyProblems = flagArgument(request, "only_problems");
    const std::shared_ptr<ServedIndex> served = context.indexes.current();
    ServedIndex::Lease lease = served->lease();
    stop = checkList(reader, lease.checker(), writer, fix, onlyProblems,
                     ndjson ? &ndjsonLines : nullptr);
    written = writer.flush();
  }
  std::fclose(out);
  ::close(fd);
  std::string body(output != nullptr ? output : "", outputSize);
  std::free(output);
  if (!stop.empty()) return jsonError(400, stop);
  if (!written) return jsonError(500, "internal error");
  return {200,
          format == "csv" ? "text/csv; charset=utf-8" : "application/x-ndjson",
          std::move(body),
          {}};
}

}  // namespace qvxtool
