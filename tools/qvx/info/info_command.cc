/*
 * Answers `qvx info` by filling one Answer twice over, as aligned text lines and as a JSON object
 * with the same main facts. The summary is read from the index file by its path, the data date
 * comes from the open converter, and the geography file beside the index is added last. A summary
 * that cannot be read fails the query, whereas a geography file that cannot be opened is only
 * reported within the answer.
 */
#include "info/info_command.h"

#include <cinttypes>
#include <cstdio>

#include "exit_status.h"
#include "host/build/data_date.h"
#include "host/geo/geo_file.h"
#include "host/geo/index_identity.h"
#include "host/info/index_summary.h"

namespace qvxtool {

using qvxhost::formatDataDate;
using qvxhost::IndexSummary;
using qvxhost::readIndexSummary;
using qvxhost::TableSize;
namespace {

// "index" at width 16 gets 11 spaces. A label as long as the width or longer still gets one, so it
// never touches its value.
std::string padded(const std::string& label, std::size_t width) {
  return label.size() >= width ? label + " " : label + std::string(width - label.size(), ' ');
}

// The geography file beside the index, if any: its size and every source of
// the data with its date, rows and licence.
void addGeography(const std::string& indexPath, Answer& answer) {
  constexpr std::size_t kWidth = 16;
  const qvxhost::geo::OpenResult opened = qvxhost::geo::GeoFile::openBeside(indexPath);
  if (opened.status != qvxhost::geo::GeoOpenStatus::ok) {
    answer.lines.push_back(padded("geography", kWidth) + opened.error);
    // The key is present even without a geography file, as null, so a reader of the JSON can tell
    // this case by its value.
    answer.json["geography"] = nullptr;
    return;
  }
  answer.lines.push_back(padded("geography", kWidth) + qvxhost::geo::companionPathFor(indexPath) +
                         " (" + std::to_string(opened.file->byteSize()) + " bytes)");
  // Made an array explicitly, so that a file without sources gives [] and not null.
  nlohmann::ordered_json sources = nlohmann::ordered_json::array();
  for (const qvxhost::geo::GeoSource& source : opened.file->sources()) {
    answer.lines.push_back(padded("source", kWidth) + source.name + ", " + source.date + ", " +
                           std::to_string(source.rowCount) + " rows, " + source.licence);
    // The empty label indents the credit by 16 spaces, under the source's name.
    if (!source.credit.empty()) answer.lines.push_back(padded("", kWidth) + source.credit);
    sources.push_back({{"name", source.name},
                       {"date", source.date},
                       {"rows", source.rowCount},
                       {"licence", source.licence},
                       {"credit", source.credit}});
  }
  answer.json["geography"] = {{"file", qvxhost::geo::companionPathFor(indexPath)},
                              {"file_size", opened.file->byteSize()},
                              {"sources", std::move(sources)}};
}

}  // namespace

Answer infoQuery(OpenIndex& index) {
  IndexSummary summary;
  std::string error;
  if (!readIndexSummary(index.path, summary, error))
    return Answer::failure(kExitUsage, "cannot read index " + index.path + ": " + error);
  const std::string date = formatDataDate(*index.converter->GetDataDate());

  Answer answer;
  constexpr std::size_t kWidth = 16;
  answer.lines.push_back(padded("index", kWidth) + index.path);
  answer.lines.push_back(padded("data date", kWidth) + date);
  answer.lines.push_back(padded("file size", kWidth) + std::to_string(summary.fileSize) + " bytes");
  answer.lines.push_back(padded("model size", kWidth) + std::to_string(summary.modelSize) +
                         " bytes");
  nlohmann::ordered_json tables = nlohmann::ordered_json::object();
  for (const TableSize& table : summary.tables) {
    // With a label of up to 16 characters the longest line is 16 + 10 + 12 + 10 + 6 = 54
    // characters, as a 32-bit number has at most 10 digits; snprintf would cut a longer one at 95.
    char line[96];
    std::snprintf(line, sizeof line, "%-*s%" PRIu32 " records of %" PRIu32 " bytes",
                  static_cast<int>(kWidth), table.label, table.records, table.recordSize);
    answer.lines.emplace_back(line);
    // The JSON holds only the record count; the record size appears in the text line alone.
    tables[table.key] = table.records;
  }
  answer.json = {{"index", index.path},
                 {"data_date", date},
                 {"file_size", summary.fileSize},
                 {"model_size", summary.modelSize},
                 {"tables", tables}};
  // Must follow the assignment to answer.json above, which replaces the whole value and would drop
  // the "geography" key.
  addGeography(index.path, answer);
  return answer;
}

}  // namespace qvxtool
