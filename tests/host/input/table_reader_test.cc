// The streaming table reader: the dialect, line numbers, the limits that stop
// a binary or endless input, each read in chunks of several sizes so that
// every state of the parser meets a chunk boundary.
#include "host/input/table_reader.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qvxhost {
namespace {

// An anonymous in-memory file holding text, read from its start.
class MemoryFile {
 public:
  explicit MemoryFile(const std::string& text) : fd_(::memfd_create("table", MFD_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    // Writing leaves the offset at the end of the text, hence the seek back to 0 before a reader
    // gets the descriptor.
    EXPECT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  // The object owns the descriptor, so it is declared before the reader in each test and goes away
  // after it.
  ~MemoryFile() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Holds copies of all that one reading gave, so it can be compared after the reader and its file
// are gone.
struct ReadOutcome {
  char delimiter = 0;
  std::vector<std::pair<std::uint64_t, std::vector<std::string>>> rows;
  std::string error;
  std::uint64_t errorLine = 0;
};

// Drains a reader with default limits handling. The result of next is false both at the end of the
// input and at a fault, so the error text, taken after the loop, is what tells the two apart.
ReadOutcome readAll(const std::string& text, std::size_t chunkBytes) {
  MemoryFile file(text);
  TableReader reader(file.fd(), 0, chunkBytes);
  ReadOutcome outcome;
  // One row object serves every call, so its fields are copied into strings before the next call
  // refills it.
  TableRow row;
  while (reader.next(row))
    outcome.rows.push_back({row.line(), {row.fields().begin(), row.fields().end()}});
  outcome.delimiter = reader.delimiter();
  outcome.error = reader.error();
  outcome.errorLine = reader.errorLine();
  return outcome;
}

using Rows = std::vector<std::pair<std::uint64_t, std::vector<std::string>>>;

TEST(TableReader, DialectAndLineNumbersWhateverTheChunkSize) {
  struct Case {
    const char* name;
    std::string text;
    char delimiter;
    Rows rows;
  };
  const Case cases[] = {
      {"plain csv",
       "zip,city\n90210,Beverly Hills\n",
       ',',
       {{1, {"zip", "city"}}, {2, {"90210", "Beverly Hills"}}}},
      {"no final line end", "a,b\n1,2", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"crlf, lone cr and blank lines",
       "a,b\r\n\r\n1,2\r3,4\n\n\n5,6\r\n",
       ',',
       {{1, {"a", "b"}}, {3, {"1", "2"}}, {4, {"3", "4"}}, {7, {"5", "6"}}}},
      {"byte-order mark",
       "\xEF\xBB\xBFzip,city\n1,2\n",
       ',',
       {{1, {"zip", "city"}}, {2, {"1", "2"}}}},
      {"quotes hold delimiters, line ends and quotes",
       "a,b,c\n\"x, y\",\"two\nlines\",\"say \"\"hi\"\"\"\n\"\",end,\"q\"tail\n",
       ',',
       {{1, {"a", "b", "c"}},
        {2, {"x, y", "two\nlines", "say \"hi\""}},
        {4, {"", "end", "qtail"}}}},
      {"tabs win over commas",
       "zip\tcity, town\tstate\n1\t2,3\t4\n",
       '\t',
       {{1, {"zip", "city, town", "state"}}, {2, {"1", "2,3", "4"}}}},
      {"a comma inside quotes does not count",
       "\"a,b,c\"\tx\tz\n",
       '\t',
       {{1, {"a,b,c", "x", "z"}}}},
      {"empty fields and a quote inside an unquoted field",
       ",a\"b,\n",
       ',',
       {{1, {"", "a\"b", ""}}}},
      {"NUL and high bytes are passed through",
       std::string("a,b\0c,\xC3\xA9\n", 9),
       ',',
       {{1, {"a", std::string("b\0c", 3), "\xC3\xA9"}}}},
      {"empty input", "", ',', {}},
      {"only blank lines", "\n\r\n\n", ',', {}},
  };
  for (const Case& c : cases) {
    // With chunks of one byte, a CR and its LF, the two halves of a doubled quote and the three
    // bytes of the byte-order mark all arrive in separate reads. The rows must come out the same
    // as with whole chunks.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, kChunkBytes}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      const ReadOutcome outcome = readAll(c.text, chunk);
      EXPECT_EQ(outcome.error, "");
      EXPECT_EQ(outcome.rows, c.rows);
      // Input without a row has no delimiter to find, so the one listed for those cases is not
      // compared.
      if (!c.rows.empty()) {
        EXPECT_EQ(outcome.delimiter, c.delimiter);
      }
    }
  }
}

TEST(TableReader, StopsWithTheLineOfTheFault) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t rowsBefore;
    std::string error;
    std::uint64_t line;
  };
  const Case cases[] = {
      {"quote left open", "a,b\n1,\"x\n\n", 1, "a quoted field is not closed", 2},
      {"row too long", "a,b\n" + std::string(kMaxRowBytes + 1, 'x') + "\n", 1,
       "a row is longer than 65536 bytes", 2},
      {"a long binary first line", std::string(3 * kMaxRowBytes, '\0'), 0,
       "a row is longer than 65536 bytes", 1},
      {"too many fields", "a\n" + std::string(kMaxFields, ',') + "\n", 1,
       "a row has more than 1024 fields", 2},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{7}, kChunkBytes}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      const ReadOutcome outcome = readAll(c.text, chunk);
      // Rows ahead of the fault are still handed out. The first line of NUL bytes has none before
      // it.
      EXPECT_EQ(outcome.rows.size(), c.rowsBefore);
      EXPECT_EQ(outcome.error, c.error);
      EXPECT_EQ(outcome.errorLine, c.line);
    }
  }
}

// A reader that keeps rows past the limits: each such row is one marked row,
// and the reading goes on from the next line; a first row past the limits,
// or a line without end, still stops it.
TEST(TableReader, KeepsRowsPastTheLimitsAndGoesOn) {
  struct Case {
    const char* name;
    std::string text;
    // Each row read: its line and its fault text (empty for a row of fields).
    std::vector<std::pair<std::uint64_t, std::string>> rows;
    std::string error;
  };
  const std::string tooLong = "a row is longer than 65536 bytes";
  const std::string tooWide = "a row has more than 1024 fields";
  const Case cases[] = {
      {"row too long",
       "a,b\n" + std::string(kMaxRowBytes + 1, 'x') + "\n1,2\n",
       {{1, ""}, {2, tooLong}, {3, ""}},
       ""},
      {"quoted field too long, CR line ends",
       "a,b\r\n1,\"" + std::string(kMaxRowBytes, 'x') + "\"\r\n1,2\r\n",
       {{1, ""}, {2, tooLong}, {3, ""}},
       ""},
      {"too many fields, simple line",
       "a\n" + std::string(kMaxFields, ',') + "\n1\n",
       {{1, ""}, {2, tooWide}, {3, ""}},
       ""},
      {"too many fields, quoted",
       "a\n\"x\"" + std::string(kMaxFields, ',') + "\n1\n",
       {{1, ""}, {2, tooWide}, {3, ""}},
       ""},
      {"too many fields on the last line",
       "a\n" + std::string(kMaxFields, ','),
       {{1, ""}, {2, tooWide}},
       ""},
      {"quote open to the end",
       "a,b\n1,2\n3,\"x\n\n4,5\n",
       {{1, ""}, {2, ""}, {3, "the quote opened on line 3 is not closed by the end of the input"}},
       ""},
      {"a first line past the limits", std::string(kMaxRowBytes + 1, 'x') + "\n1,2\n", {}, tooLong},
      {"no line end after the header",
       "a,b\n" + std::string(kMaxSkippedBytes + kMaxRowBytes, '\0'),
       {{1, ""}},
       "a line runs on for more than 1048576 bytes: this is not a table"},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{7}, kChunkBytes}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      MemoryFile file(c.text);
      TableReader reader(file.fd(), 0, chunk);
      reader.keepOverLimitRows();
      TableRow row;
      std::vector<std::pair<std::uint64_t, std::string>> rows;
      while (reader.next(row)) {
        rows.emplace_back(row.line(), row.faultText());
        // The row object is reused, so a good row after a marked one also shows that the old fault
        // has been cleared.
        EXPECT_EQ(row.fault() == RowFault::kNone, row.faultText().empty());
        if (row.fault() != RowFault::kNone) {
          // A marked row carries no fields, not even those that came before the limit, so callers
          // must look at the fault before they index into it.
          EXPECT_EQ(row.size(), 0u);
        }
      }
      EXPECT_EQ(rows, c.rows);
      EXPECT_EQ(reader.error(), c.error);
    }
  }
}

TEST(TableReader, OpenGivesTheSystemsReason) {
  std::string error;
  // A failed open gives a null pointer and puts the system's own wording into error; the second
  // call below overwrites the first text.
  EXPECT_EQ(TableReader::open("/nonexistent/table.csv", &error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
  const qvx::internal::testing::TempDir folder("input");
  // On Linux a directory can be opened for reading and only reading from it fails, yet the refusal
  // must come from open, not from a later next.
  EXPECT_EQ(TableReader::open(folder.path().string(), &error), nullptr);
  EXPECT_EQ(error, "Is a directory");
}

TEST(TableReader, ReadsALongInputToItsLastLine) {
  std::string text = "zip,city,state\n";
  // Each line is 23 bytes: a five-digit number (10000 to 29999), the quoted town, the state, two
  // commas and CR LF. With the 15 bytes of the header the text has 460015 bytes.
  for (int i = 0; i < 20000; ++i) text += std::to_string(10000 + i) + ",\"Some, Town\",CA\r\n";
  MemoryFile file(text);
  TableReader reader(file.fd());
  TableRow row;
  std::uint64_t rows = 0;
  std::uint64_t lastLine = 0;
  while (reader.next(row)) {
    ++rows;
    lastLine = row.line();
    // Three fields, because the comma in "Some, Town" is inside quotes.
    ASSERT_EQ(row.size(), 3u);
  }
  EXPECT_EQ(reader.error(), "");
  EXPECT_EQ(rows, 20001u);
  // The last line equals the number of rows because no row spans lines and CR LF counts once;
  // counting it twice would nearly double this number.
  EXPECT_EQ(lastLine, 20001u);
  // Counts the raw bytes, quotes and line ends included, not the bytes of the fields.
  EXPECT_EQ(reader.bytesRead(), text.size());
}

}  // namespace
}  // namespace qvxhost
