#include "csv_reader.h"

#include <cstddef>

namespace qvxtool {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  return text;
}

// Walks the text once; `pos` always points at the next unread byte.
class CsvParser {
 public:
  CsvParser(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

  void run(CsvTable& table) {
    while (pos_ < text_.size()) {
      CsvRow row;
      row.line = line_;
      if (atLineEnd()) {  // blank line
        skipLineEnd();
        continue;
      }
      for (;;) {
        std::string field;
        if (!readField(field)) {
          table.error = "a quoted field is not closed";
          table.errorLine = row.line;
          return;
        }
        row.fields.push_back(std::move(field));
        if (pos_ < text_.size() && text_[pos_] == delimiter_) {
          ++pos_;
          continue;
        }
        skipLineEnd();
        break;
      }
      table.rows.push_back(std::move(row));
    }
  }

 private:
  bool atLineEnd() const { return text_[pos_] == '\n' || text_[pos_] == '\r'; }

  // Consumes LF, CRLF or a lone CR (or nothing at the end of the text).
  void skipLineEnd() {
    if (pos_ >= text_.size()) return;
    if (text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
  }

  // Reads one field up to (not including) the delimiter or line end.
  // Returns false when a quoted field runs to the end of the text.
  bool readField(std::string& field) {
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) return false;
        const char c = text_[pos_++];
        if (c == '"') {
          if (pos_ < text_.size() && text_[pos_] == '"') {
            field += '"';
            ++pos_;
            continue;
          }
          break;
        }
        if (c == '\n') ++line_;
        field += c;
      }
    }
    // Unquoted text, or anything after a closing quote, is taken as it stands.
    while (pos_ < text_.size() && text_[pos_] != delimiter_ && !atLineEnd()) field += text_[pos_++];
    return true;
  }

  std::string_view text_;
  char delimiter_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

char detectDelimiter(std::string_view text) {
  text = withoutByteOrderMark(text);
  std::size_t tabs = 0;
  std::size_t commas = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    if (c == '\t') ++tabs;
    if (c == ',') ++commas;
  }
  return tabs > commas ? '\t' : ',';
}

CsvTable parseCsv(std::string_view text) {
  CsvTable table;
  table.delimiter = detectDelimiter(text);
  CsvParser(withoutByteOrderMark(text), table.delimiter).run(table);
  return table;
}

}  // namespace qvxtool
