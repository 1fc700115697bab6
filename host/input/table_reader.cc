#include "host/input/table_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace qvxhost {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::unique_ptr<TableReader> TableReader::open(const std::string& path, std::string* error) {
  if (path == "-") return std::make_unique<TableReader>(STDIN_FILENO);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    *error = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno);
    ::close(fd);
    return nullptr;
  }
  auto reader = std::make_unique<TableReader>(fd);
  reader->ownedFd_ = fd;
  return reader;
}

TableReader::TableReader(int fd, char delimiter, std::size_t chunkBytes)
    : fd_(fd), delimiter_(delimiter), buffer_(chunkBytes) {
  assert(chunkBytes > 0);
}

TableReader::~TableReader() {
  if (ownedFd_ >= 0) ::close(ownedFd_);
}

bool TableReader::fail(std::string message, std::uint64_t line) {
  failed_ = true;
  error_ = std::move(message);
  errorLine_ = line;
  return false;
}

// Reads into buffer_[end_, size). Returns false at the end of the input or on
// a read error (then failed_ is set).
bool TableReader::fill() {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      bytesRead_ += static_cast<std::uint64_t>(got);
      return true;
    }
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    return fail(std::string("read error: ") + std::strerror(errno), rowLine_);
  }
}

// Reads until the buffer holds the whole first line (or kMaxRowBytes of it),
// drops a byte-order mark and chooses the delimiter from that line.
void TableReader::detectDelimiter() {
  started_ = true;
  bool quoted = false;
  std::size_t tabs = 0;
  std::size_t commas = 0;
  std::size_t scanned = 0;
  bool lineEnded = false;
  while (!lineEnded) {
    for (; scanned < end_ && !lineEnded; ++scanned) {
      const char c = buffer_[scanned];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '\n' || c == '\r') lineEnded = true;
      if (c == '\t') ++tabs;
      if (c == ',') ++commas;
    }
    if (lineEnded || atEnd_ || failed_) break;
    if (end_ == buffer_.size()) {
      if (buffer_.size() >= kMaxRowBytes) break;
      buffer_.resize(std::min(buffer_.size() * 2, kMaxRowBytes));
    }
    if (!fill()) break;
  }
  if (std::string_view(buffer_.data(), end_).starts_with(kByteOrderMark))
    begin_ = kByteOrderMark.size();
  if (delimiter_ == 0) delimiter_ = tabs > commas ? '\t' : ',';
  for (const char c : {delimiter_, '\n', '\r'}) endsField_[static_cast<unsigned char>(c)] = true;
}

// A row past a limit ends the reading, unless rows past the limits are kept
// and the input has already shown a row of a table: then the row is marked
// with the fault and true is returned.
bool TableReader::overLimit(TableRow& row, RowFault fault, std::string message) {
  if (!keepOverLimitRows_ || rowsRead_ == 0) return fail(std::move(message), rowLine_);
  row.fault_ = fault;
  row.faultText_ = std::move(message);
  row.count_ = 0;
  row.line_ = rowLine_;
  return true;
}

// Passes over the rest of a marked row up to its line end, so that reading
// goes on from the next line. Returns true (the marked row is to be handed
// out) unless the line runs on past kMaxSkippedBytes or a read fails.
bool TableReader::passOverLine(TableRow& row) {
  state_ = State::kFieldStart;
  std::uint64_t skipped = 0;
  for (;;) {
    if (begin_ == end_) {
      begin_ = end_ = 0;
      if (atEnd_ || !fill()) return !failed_;
    }
    const char* const start = buffer_.data() + begin_;
    const char* const stop = buffer_.data() + end_;
    const char* const lineEnd =
        std::find_if(start, stop, [](char c) { return c == '\n' || c == '\r'; });
    if (lineEnd != stop) {
      begin_ = static_cast<std::size_t>(lineEnd + 1 - buffer_.data());
      ++line_;
      if (*lineEnd == '\r') state_ = State::kAfterCr;
      return true;
    }
    skipped += static_cast<std::uint64_t>(stop - start);
    begin_ = end_;
    if (skipped > kMaxSkippedBytes)
      return fail("a line runs on for more than " + std::to_string(kMaxSkippedBytes) +
                      " bytes: this is not a table",
                  row.line_);
  }
}

bool TableReader::append(TableRow& row, const char* from, std::size_t count) {
  if (count == 0) return true;
  rowHasContent_ = true;
  rowBytes_ += count;
  if (rowBytes_ > kMaxRowBytes) {
    overLimit(row, RowFault::kTooLong,
              "a row is longer than " + std::to_string(kMaxRowBytes) + " bytes");
    return false;
  }
  row.storage_[row.count_].append(from, count);
  return true;
}

// Closes the open field and opens the next one.
bool TableReader::endField(TableRow& row) {
  if (row.count_ + 1 > kMaxFields) {
    overLimit(row, RowFault::kTooManyFields,
              "a row has more than " + std::to_string(kMaxFields) + " fields");
    return false;
  }
  ++row.count_;
  if (row.storage_.size() <= row.count_) row.storage_.emplace_back();
  row.storage_[row.count_].clear();
  return true;
}

bool TableReader::finishRow(TableRow& row) {
  if (!endField(row)) return false;
  row.line_ = rowLine_;
  ++rowsRead_;
  return true;
}

// After append or endField refused a row: the end of the reading, or the
// marked row once its line is passed over.
bool TableReader::stopRow(TableRow& row) { return failed_ ? false : passOverLine(row); }

// The common case, taken whole: the buffer holds the row's line end, and the
// line has no quote and no lone CR, so it splits at each delimiter. Blank
// lines are passed over. Returns false, having consumed nothing of a row, when
// the state machine must read the row instead.
bool TableReader::takeSimpleLine(TableRow& row) {
  for (;;) {
    const char* const data = buffer_.data();
    const char* const start = data + begin_;
    const std::size_t available = end_ - begin_;
    const char* const lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
    if (lineFeed == nullptr) return false;
    const char* stop = lineFeed;
    if (stop != start && stop[-1] == '\r') --stop;
    const std::size_t length = static_cast<std::size_t>(stop - start);
    if (std::memchr(start, '"', length) != nullptr || std::memchr(start, '\r', length) != nullptr)
      return false;
    if (length == 0) {  // a blank line
      begin_ = static_cast<std::size_t>(lineFeed + 1 - data);
      rowLine_ = ++line_;
      continue;
    }
    std::size_t count = 0;
    for (const char* field = start;; ++count) {
      if (count == kMaxFields) {
        if (!overLimit(row, RowFault::kTooManyFields,
                       "a row has more than " + std::to_string(kMaxFields) + " fields"))
          return false;
        begin_ = static_cast<std::size_t>(lineFeed + 1 - data);
        ++line_;
        return true;
      }
      const char* delimiter = static_cast<const char*>(
          std::memchr(field, delimiter_, static_cast<std::size_t>(stop - field)));
      const char* const fieldEnd = delimiter != nullptr ? delimiter : stop;
      if (row.storage_.size() <= count) row.storage_.emplace_back();
      row.storage_[count].assign(field, static_cast<std::size_t>(fieldEnd - field));
      if (delimiter == nullptr) break;
      field = delimiter + 1;
    }
    row.count_ = count + 1;
    row.line_ = rowLine_;
    begin_ = static_cast<std::size_t>(lineFeed + 1 - data);
    ++line_;
    ++rowsRead_;
    return true;
  }
}

bool TableReader::next(TableRow& row) {
  if (failed_) return false;
  if (!started_) detectDelimiter();
  if (failed_) return false;
  row.count_ = 0;
  row.fault_ = RowFault::kNone;
  row.faultText_.clear();
  if (row.storage_.empty()) row.storage_.emplace_back();
  row.storage_[0].clear();
  rowLine_ = line_;
  rowBytes_ = 0;
  rowHasContent_ = false;

  for (;;) {
    if (state_ == State::kFieldStart && rowBytes_ == 0 && row.count_ == 0 && takeSimpleLine(row))
      return true;
    if (failed_) return false;
    if (begin_ == end_) {
      begin_ = end_ = 0;
      if (atEnd_ || !fill()) {
        if (failed_) return false;
        if (state_ == State::kQuoted) {
          state_ = State::kFieldStart;
          if (!keepOverLimitRows_ || rowsRead_ == 0)
            return fail("a quoted field is not closed", quoteLine_);
          return overLimit(row, RowFault::kQuoteNotClosed,
                           "the quote opened on line " + std::to_string(quoteLine_) +
                               " is not closed by the end of the input");
        }
        if (!rowHasContent_) return false;
        state_ = State::kFieldStart;
        return finishRow(row) || !failed_;  // a last row without a line end
      }
    }
    const char* const data = buffer_.data();
    const char* p = data + begin_;
    const char* const stop = data + end_;
    switch (state_) {
      case State::kAfterCr:
        if (*p == '\n') ++begin_;
        state_ = State::kFieldStart;
        break;
      case State::kFieldStart:
        if (*p == '"') {
          ++begin_;
          quoteLine_ = line_;
          rowHasContent_ = true;
          ++rowBytes_;
          state_ = State::kQuoted;
        } else {
          state_ = State::kUnquoted;
        }
        break;
      case State::kUnquoted: {
        const char* q = p;
        while (q != stop && !endsField_[static_cast<unsigned char>(*q)]) ++q;
        if (!append(row, p, static_cast<std::size_t>(q - p))) return stopRow(row);
        begin_ += static_cast<std::size_t>(q - p);
        if (q == stop) break;
        ++begin_;
        if (*q == delimiter_) {
          rowHasContent_ = true;
          ++rowBytes_;
          if (!endField(row)) return stopRow(row);
          state_ = State::kFieldStart;
          break;
        }
        ++line_;
        state_ = *q == '\r' ? State::kAfterCr : State::kFieldStart;
        if (!rowHasContent_) {  // a blank line
          rowLine_ = line_;
          break;
        }
        return finishRow(row) || !failed_;
      }
      case State::kQuoted: {
        const char* q =
            static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(stop - p)));
        if (q == nullptr) q = stop;
        if (!append(row, p, static_cast<std::size_t>(q - p))) return stopRow(row);
        line_ += static_cast<std::uint64_t>(std::count(p, q, '\n'));
        begin_ += static_cast<std::size_t>(q - p);
        if (q == stop) break;
        ++begin_;
        ++rowBytes_;
        state_ = State::kQuoteInQuoted;
        break;
      }
      case State::kQuoteInQuoted:
        if (*p == '"') {
          if (!append(row, p, 1)) return stopRow(row);
          ++begin_;
          state_ = State::kQuoted;
        } else {
          state_ = State::kUnquoted;
        }
        break;
    }
  }
}

}  // namespace qvxhost
