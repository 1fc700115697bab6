/*
 * Checks a table row by row and writes the verdicts into whatever string the caller of read()
 * supplies. The writer prints to a stdio stream whose write callback appends to the string target_
 * points at, so target_ is set before output is produced and cleared once both buffers are
 * flushed. start() reads the first row, maps the columns and keeps the column header for the first
 * read(). Each later read() resumes at the row already held in row_. A reader error ends up in
 * stop_.
 */
#include "serve/check_stream.h"

#include <unistd.h>

#include <algorithm>

namespace qvxtool {
namespace {

// The output file of a stream: each write appends to the stream's target.
ssize_t appendToTarget(void* cookie, const char* data, std::size_t size) {
  std::string* target = *static_cast<std::string**>(cookie);
  if (target == nullptr) return -1;  // a write outside read(): never made
  target->append(data, size);
  return static_cast<ssize_t>(size);
}

std::string withoutLineFeeds(std::string message) {
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

}  // namespace

// The cookie is the address of target_, not its value, so redirecting output takes one assignment
// and the object must stay at one address.
CheckStream::CheckStream(std::shared_ptr<ServedIndex> served, int fd, CheckStreamOptions options)
    : served_(std::move(served)), fd_(fd), options_(std::move(options)), reader_(fd) {
  reader_.keepOverLimitRows();
  cookie_io_functions_t functions{};
  functions.write = appendToTarget;
  output_ = ::fopencookie(&target_, "w", functions);
}

CheckStream::~CheckStream() {
  writer_.reset();
  if (output_ != nullptr) {
    std::string discarded;
    // fclose flushes what stdio still buffers through the callback, so target_ needs a live string
    // here.
    target_ = &discarded;
    std::fclose(output_);
  }
  ::close(fd_);
}

std::shared_ptr<CheckStream> CheckStream::start(std::shared_ptr<ServedIndex> served, int fd,
                                                CheckStreamOptions options, std::string& stop) {
  // From here the stream owns fd, and its destructor closes it on the failure returns too.
  std::shared_ptr<CheckStream> stream(new CheckStream(std::move(served), fd, std::move(options)));
  if (stream->output_ == nullptr) {
    stop = "cannot take the list in now";
    return nullptr;
  }
  ServedIndex::Lease lease = stream->served_->lease();
  if (!stream->readHeader(lease.checker())) {
    stop = stream->stop_;
    return nullptr;
  }
  return stream;
}

std::string CheckStream::readerStop() const {
  if (reader_.error().empty()) return std::string();
  return "line " + std::to_string(reader_.errorLine()) + ": " + withoutLineFeeds(reader_.error());
}

bool CheckStream::readHeader(qvxhost::AddressChecker& checker) {
  if (!reader_.next(row_)) {
    stop_ = readerStop();
    // An empty list: nothing to map, nothing to answer.
    return stop_.empty();
  }
  qvxhost::MappingOptions byHeaderOnly;  // the route takes no column map
  byHeaderOnly.columnsSpelling = {};
  qvxhost::MappingResult mapped =
      qvxhost::mapColumns(row_.fields(), reader_.delimiter(), byHeaderOnly);
  if (!mapped.map) {
    stop_ = withoutLineFeeds(mapped.error);
    return false;
  }
  map_ = std::move(mapped.map);
  const std::span<const std::string> first = row_.fields();
  table_ = merged_.addTable(map_->firstRowIsHeader ? first : std::span<const std::string>(), *map_,
                            first.size());
  width_ = merged_.placesOf(table_).size();
  checker_ = std::make_unique<qvxhost::ListChecker>(checker);
  writer_ = std::make_unique<CheckWriter>(output_, options_.json);
  std::string header;
  target_ = &header;
  writer_->setColumns(merged_.hasHeader() ? merged_.names() : std::vector<std::string>());
  // Without a header, row_ already holds the first data row and must not be read past.
  haveRow_ = !map_->firstRowIsHeader || reader_.next(row_);
  if (!haveRow_) stop_ = readerStop();
  const bool written = writer_->flush() && std::fflush(output_) == 0;
  target_ = nullptr;
  pendingHeader_ = std::move(header);
  return written && stop_.empty();
}

BodySource::Step CheckStream::read(std::string& out, std::size_t want) {
  out += pendingHeader_;
  pendingHeader_.clear();
  if (!map_) return Step::end;  // an empty list
  if (haveRow_) {
    ServedIndex::Lease lease = served_->lease();
    // The list checker outlives each lease, so it is pointed at this part's checker before any row
    // is checked.
    checker_->rebind(lease.checker());
    target_ = &out;
    const std::size_t start = out.size();
    while (haveRow_) {
      const qvxhost::CheckResult result = checker_->checkRow(row_, *map_);
      const std::uint64_t line = options_.lines ? (*options_.lines)[rowIndex_] : row_.line();
      // Counts rows that onlyProblems leaves out too, which keeps it in step with options_.lines.
      ++rowIndex_;
      if (!options_.onlyProblems || result.verdict != qvxhost::Verdict::kOk) {
        fields_.assign(row_.fields().begin(), row_.fields().end());
        if (options_.fix) qvxhost::applyFix(result, *map_, fields_);
        // Fields beyond the table's width go out as extras: with width 5, a row of 7 gives 2 and a
        // row of 3 gives none.
        merged_.place(table_, fields_, values_);
        const std::span<const std::string> extra =
            std::span<const std::string>(fields_).subspan(std::min(width_, fields_.size()));
        writer_->writeRow(values_, extra, "request", line, result);
      }
      haveRow_ = reader_.next(row_);
      if (!haveRow_) stop_ = readerStop();
      // The writer keeps its own buffer: flushing it often keeps a part near `want`.
      if (rowIndex_ % 64 == 0) {
        writer_->flush();
        std::fflush(output_);
        // Size is tested only every 64 rows, so a part can exceed want; if 64 rows give 40000
        // bytes of 65536, the loop runs on to row 128.
        if (out.size() - start >= want) break;
      }
    }
    const bool written = writer_->flush() && std::fflush(output_) == 0;
    target_ = nullptr;
    if (!written) return Step::failed;
  }
  if (haveRow_) return Step::more;
  // On failure, the verdicts of rows before the error are already in out.
  return stop_.empty() ? Step::end : Step::failed;
}

}  // namespace qvxtool
