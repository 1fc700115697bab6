// check_stream.h: the verdicts of POST /v1/check made while they are sent:
// the rows of a list are checked a part at a time, in the list's order, as
// the client reads, so an answer is never whole in memory.
//
// Each part leases a converter of the index served when the request came in
// (served_index.h) only while it checks, so a client that reads slowly holds
// no converter. A list that cannot be read to its end (a quote not closed,
// ...) fails: before the first part is sent that is a 400 answer, after it
// the answer is cut short.
#ifndef QVX_TOOL_SERVE_CHECK_STREAM_H
#define QVX_TOOL_SERVE_CHECK_STREAM_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/check_output.h"
#include "host/check/list_checker.h"
#include "host/input/merged_columns.h"
#include "host/input/table_reader.h"
#include "serve/http_types.h"
#include "serve/served_index.h"

namespace qvxtool {

struct CheckStreamOptions {
  bool json = true;           // NDJSON verdicts; CSV otherwise
  bool fix = false;           // write the corrections into fixable rows
  bool onlyProblems = false;  // leave out the rows that are ok
  // The NDJSON body's line of each row, when the table was made from one.
  std::optional<std::vector<std::uint64_t>> lines;
};

class CheckStream : public BodySource {
 public:
  // Takes the table in fd (a CSV or TSV; closed by the stream) and reads its
  // first row. Null with `stop` set when the table's columns cannot be
  // mapped or read.
  static std::shared_ptr<CheckStream> start(std::shared_ptr<ServedIndex> served, int fd,
                                            CheckStreamOptions options, std::string& stop);
  ~CheckStream() override;
  CheckStream(const CheckStream&) = delete;
  CheckStream& operator=(const CheckStream&) = delete;

  Step read(std::string& out, std::size_t want) override;

  // Why the list stopped before its end; empty when it did not.
  const std::string& stop() const { return stop_; }

 private:
  CheckStream(std::shared_ptr<ServedIndex> served, int fd, CheckStreamOptions options);
  bool readHeader(qvxhost::AddressChecker& checker);
  // The reader's error as the answer says it; empty when there is none.
  std::string readerStop() const;

  std::shared_ptr<ServedIndex> served_;
  int fd_;
  CheckStreamOptions options_;
  std::string* target_ = nullptr;  // where the output file writes, during read()
  std::FILE* output_ = nullptr;    // writes to *target_
  qvxhost::TableReader reader_;
  std::optional<qvxhost::ColumnMap> map_;
  qvxhost::MergedColumns merged_;
  std::size_t table_ = 0;
  std::size_t width_ = 0;
  std::unique_ptr<qvxhost::ListChecker> checker_;
  std::unique_ptr<CheckWriter> writer_;
  qvxhost::TableRow row_;
  bool haveRow_ = false;  // row_ holds the next row to check
  std::size_t rowIndex_ = 0;
  std::vector<std::string> fields_;
  std::vector<std::string> values_;
  std::string pendingHeader_;  // the CSV header line, sent with the first part
  std::string stop_;
};

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_CHECK_STREAM_H
