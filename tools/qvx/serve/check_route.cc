// POST /v1/check: the verdicts of `qvx check` on a list sent as the body.
//
// A CSV or TSV body is read as qvx check reads a file; an NDJSON body (one
// object per line, the first object's keys naming the columns) is turned
// into such a table first. The answer is what `qvx check --json` writes
// (format=csv: what `qvx check` writes), rows in the body's order, sent as
// they are made (check_stream.h).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "serve/answer_response.h"
#include "serve/check_stream.h"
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

// The first part of an answer is made before the status is chosen, so that a
// list that fails early gets a 400 answer, not a cut one.
constexpr std::size_t kFirstPartBytes = 64 * 1024;

}  // namespace

HttpResponse checkRoute(RouteContext& context) {
  const HttpRequest& request = context.request;
  const std::string format = request.argument("format");
  if (!format.empty() && format != "csv" && format != "ndjson")
    return jsonError(400, "format must be ndjson or csv");
  CheckStreamOptions options;
  options.json = format != "csv";
  options.fix = flagArgument(request, "fix");
  options.onlyProblems = flagArgument(request, "only_problems");
  std::string converted;
  if (isNdjson(request)) {
    std::string error;
    options.lines.emplace();
    if (!ndjsonToTable(request.body, converted, *options.lines, error))
      return jsonError(400, error);
  }
  const int fd = tableDescriptor(options.lines ? converted : request.body);
  if (fd < 0) return jsonError(503, "cannot take the list in now");
  converted = std::string();  // the table lives in fd now

  std::string stop;
  std::shared_ptr<CheckStream> stream =
      CheckStream::start(context.indexes.current(), fd, std::move(options), stop);
  if (!stream) return jsonError(400, stop);
  HttpResponse response{
      200, format == "csv" ? "text/csv; charset=utf-8" : "application/x-ndjson", "", {}, {}, {}};
  const BodySource::Step first = stream->read(response.body, kFirstPartBytes);
  if (first == BodySource::Step::failed)
    return jsonError(stream->stop().empty() ? 500 : 400,
                     stream->stop().empty() ? "internal error" : stream->stop());
  if (first == BodySource::Step::more) response.stream = std::move(stream);
  return response;
}

}  // namespace qvxtool
