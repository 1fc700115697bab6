// csv_reader.h: reads a delimited text file into rows of fields.
//
// The dialect is the common one: fields separated by one delimiter, a field
// that starts with a double quote runs to the matching quote and may hold the
// delimiter, line ends and doubled quotes ("" stands for one quote). Lines end
// with LF or CRLF; a UTF-8 byte-order mark before the first field is dropped;
// blank lines are skipped. The delimiter is a tab when the header line (the
// first line) holds more tabs than commas outside quotes, else a comma.
#ifndef QVX_TOOLS_CSV_READER_H
#define QVX_TOOLS_CSV_READER_H

#include <string>
#include <string_view>
#include <vector>

namespace qvxtool {

struct CsvRow {
  std::vector<std::string> fields;
  int line = 0;  // line number (from 1) of the row's first character
};

struct CsvTable {
  char delimiter = ',';
  std::vector<CsvRow> rows;  // the header row first
  // Empty when the text parsed; else why not (a quote left open) and the line
  // where the fault begins.
  std::string error;
  int errorLine = 0;
};

// Parses the whole text. Never throws on malformed input: an unterminated
// quoted field is reported in `error`, and the rows before it are kept.
CsvTable parseCsv(std::string_view text);

// The delimiter that the header line of text uses: '\t' or ','.
char detectDelimiter(std::string_view text);

}  // namespace qvxtool

#endif  // QVX_TOOLS_CSV_READER_H
