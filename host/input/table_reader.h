// table_reader.h: reads a CSV or TSV table from a file or standard input, one
// row at a time, in fixed-size chunks: memory stays flat however long the
// input, and a row is bounded (kMaxRowBytes, kMaxFields), so that an endless
// or binary input (/dev/zero, a stream of NUL bytes) stops with a reason
// instead of growing without limit.
//
// The dialect is the common one: fields separated by one delimiter; a field
// that starts with a double quote runs to the matching quote and may hold the
// delimiter, line ends and doubled quotes ("" stands for one quote); text after
// a closing quote is taken as it stands. Rows end with LF, CRLF or a lone CR.
// A UTF-8 byte-order mark at the start is dropped; blank lines are skipped.
// The delimiter is a tab when the first line holds more tabs than commas
// outside quotes, else a comma (unless the caller fixes it). Bytes are passed
// through as they are: judging control or non-ASCII bytes is the caller's job.
//
// Usage:
//   std::string error;
//   auto reader = qvxhost::TableReader::open(path, &error);   // "-": stdin
//   if (!reader) { ... error holds the system's reason ... }
//   qvxhost::TableRow row;
//   while (reader->next(row)) { ... row.line(), row.fields() ... }
//   if (!reader->error().empty()) { ... reader->errorLine() ... }
//
// Thread safety: one thread at a time per reader.
#ifndef QVX_HOST_INPUT_TABLE_READER_H
#define QVX_HOST_INPUT_TABLE_READER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qvxhost {

// A row holding more bytes than this (line ends inside quotes included), or
// more fields, is not taken for a table row: the reader stops with an error,
// or, when told to keep such rows, hands the row out marked (RowFault).
inline constexpr std::size_t kMaxRowBytes = 64 * 1024;
inline constexpr std::size_t kMaxFields = 1024;
// How far a reader that keeps rows past the limits looks for the line end
// after such a row before it takes the input for something else than a table
// (an endless stream of NUL bytes).
inline constexpr std::size_t kMaxSkippedBytes = 16 * kMaxRowBytes;
// Bytes read from the input per read call.
inline constexpr std::size_t kChunkBytes = 64 * 1024;

// Why a row was not read as fields (only when the reader keeps such rows).
enum class RowFault { kNone, kTooLong, kTooManyFields, kQuoteNotClosed };

// One row of the table. The reader reuses a row's storage from one call of
// next to the following one, so a caller that keeps fields copies them.
class TableRow {
 public:
  // Line number (from 1) of the row's first byte in the input.
  std::uint64_t line() const { return line_; }
  // The row's fields, unquoted; valid until the next call of next() on it.
  std::span<const std::string> fields() const { return {storage_.data(), count_}; }
  std::size_t size() const { return count_; }
  const std::string& operator[](std::size_t i) const { return storage_[i]; }
  // kNone, or the limit the row went past; such a row has no fields.
  RowFault fault() const { return fault_; }
  // The fault in words ("a row is longer than 65536 bytes", "the quote opened
  // on line 7 is not closed"); empty for kNone.
  const std::string& faultText() const { return faultText_; }

 private:
  friend class TableReader;
  std::vector<std::string> storage_;  // the first count_ are this row's
  std::size_t count_ = 0;
  std::uint64_t line_ = 0;
  RowFault fault_ = RowFault::kNone;
  std::string faultText_;
};

class TableReader {
 public:
  // Opens path for reading; "-" is standard input (not closed by the reader).
  // Returns null and sets *error to the system's reason ("No such file or
  // directory", "Is a directory", "Permission denied") when the path cannot
  // be read as a file. A FIFO or a character device is read like a file.
  static std::unique_ptr<TableReader> open(const std::string& path, std::string* error);

  // Reads from fd, which stays the caller's and must stay open while the
  // reader is used. delimiter 0 detects it from the first line.
  // REQUIRES: chunkBytes > 0.
  explicit TableReader(int fd, char delimiter = 0, std::size_t chunkBytes = kChunkBytes);
  ~TableReader();
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  // Rows past the limits (too long, too many fields, a quote not closed by
  // the end of the input) are handed out marked with their RowFault, and the
  // reading goes on from the next line, instead of ending the reading. A
  // first row past the limits still ends it: such an input is not a table.
  // Call before the first next().
  void keepOverLimitRows() { keepOverLimitRows_ = true; }

  // Fills row with the next row; false at the end of the input or on an error
  // (then error() is not empty). After false, every later call returns false.
  bool next(TableRow& row);

  // Why reading stopped early ("a quoted field is not closed", "a row is
  // longer than 65536 bytes", a read error); empty at a clean end.
  const std::string& error() const { return error_; }
  // The line where the fault begins (0 for a read error before any row).
  std::uint64_t errorLine() const { return errorLine_; }
  // The delimiter in use; known after the first call of next().
  char delimiter() const { return delimiter_; }
  // Bytes consumed from the input so far.
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kAfterCr };

  bool takeSimpleLine(TableRow& row);
  bool fill();  // reads more input into buffer_; false at the end or on an error
  void detectDelimiter();
  bool fail(std::string message, std::uint64_t line);
  bool overLimit(TableRow& row, RowFault fault, std::string message);
  bool passOverLine(TableRow& row);
  bool stopRow(TableRow& row);
  bool append(TableRow& row, const char* from, std::size_t count);
  bool endField(TableRow& row);
  bool finishRow(TableRow& row);

  int fd_;
  int ownedFd_ = -1;
  // The bytes that end an unquoted field: the delimiter, CR and LF.
  std::array<bool, 256> endsField_{};  // closed by the destructor when the reader opened it
  char delimiter_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // next unread byte of buffer_
  std::size_t end_ = 0;    // end of the bytes read into buffer_
  bool atEnd_ = false;     // the input has no more bytes
  bool started_ = false;   // the byte-order mark and the delimiter are settled
  bool failed_ = false;
  State state_ = State::kFieldStart;
  std::uint64_t line_ = 1;       // line of the next unread byte
  std::uint64_t rowLine_ = 1;    // line of the current row's first byte
  std::size_t rowBytes_ = 0;     // bytes of the current row so far
  bool rowHasContent_ = false;   // false while the row is a blank line
  std::uint64_t quoteLine_ = 1;  // line of the last opening quote
  std::uint64_t rowsRead_ = 0;   // rows handed out whole
  bool keepOverLimitRows_ = false;
  std::uint64_t bytesRead_ = 0;
  std::string error_;
  std::uint64_t errorLine_ = 0;
};

}  // namespace qvxhost

#endif  // QVX_HOST_INPUT_TABLE_READER_H
