// Helpers shared by the fuzz targets and by the program that writes their
// seed corpora: the byte format in which an input carries integers and texts,
// a file in memory that the library opens through a path, checked walks over
// cursors and a model of a source's records that predicts every answer.
//
// Everything here checks with check(): a broken promise of the library ends
// the process with abort(), which the fuzzer reports with the input.
#ifndef QVX_TESTS_FUZZ_FUZZ_SUPPORT_H
#define QVX_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <dirent.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qvxconv.h"
#include "text_list.h"

namespace qvx::fuzz {

// Prints what and the failed condition, then aborts.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});
inline void check(bool condition, std::string_view what, std::string_view detail = {}) {
  if (!condition) fail(what, detail);
}
// As above, for a detail that costs something to make: makeDetail() (a text)
// runs only when the check fails, so a passing check builds no message.
template <std::invocable MakeDetail>
void check(bool condition, std::string_view what, MakeDetail&& makeDetail) {
  if (!condition) fail(what, makeDetail());
}

// Reads an input front to back. Past its end every read gives zeros and empty
// texts, so any byte string is a valid input.
//
// A text runs up to a backslash followed by any byte other than a backslash
// (both consumed); a doubled backslash stands for one. Text bytes may be NUL:
// the C-string view of such a text simply ends there, as a host's would.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte();
  std::uint16_t u16();
  std::uint32_t u32();
  std::string text(std::size_t maxLength);
  std::size_t remaining() const { return size_ - position_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Writes what ByteReader reads back; used to build seed inputs.
class ByteWriter {
 public:
  void byte(std::uint8_t value) { bytes_.push_back(value); }
  void u16(std::uint16_t value);
  void u32(std::uint32_t value);
  void text(const std::string& value);
  void raw(const std::vector<std::uint8_t>& value);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A file in memory (memfd) that the library opens by a path like any other
// file: the targets reach the real file stream without touching the disk.
class MemoryFile {
 public:
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // Replaces the file's contents.
  void assign(const std::uint8_t* data, std::size_t size);
  const char* path() const { return path_.c_str(); }

 private:
  int fd_ = -1;
  std::string path_;
};

// Names of the entries of a directory, sorted; and their removal.
std::vector<std::string> listDirectory(const std::string& directory);
void removeFilesIn(const std::string& directory);

// A private directory under /dev/shm (or TMPDIR), removed with its contents
// on destruction. It keeps the directory open, so that listing it again and
// again (a fuzz target does on every input) opens nothing.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }
  // Names of the entries, sorted.
  std::vector<std::string> entries() const;
  void clear() const { removeFilesIn(path_); }

 private:
  std::string path_;
  DIR* listing_ = nullptr;
};

std::vector<std::uint8_t> readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Walks a cursor both ways with every operation of the cursor interface and
// checks each rule they promise (counts, ends, first/last flags, texts that
// end within maxTextLength bytes). The items, in forward order, are written
// over those of items: a list kept from one walk to the next keeps its
// storage, so that walking lists no longer than before allocates nothing.
void walkCursor(ResultCursor* cursor, std::size_t maxTextLength, TextList& items);

// ASCII upper case; other bytes unchanged.
std::string upper(std::string_view text);
// Leading and trailing white space removed, inner runs of spaces made one.
std::string normalizeName(const std::string& text);
// The ZIP number of a text: leading white space, an optional sign, decimal
// digits up to the first other byte, modulo 2^32.
std::uint32_t parseZip(const char* text);
// A lookup's ZIP text: after optional white space, one to five digits and
// an optional ZIP+4 extension ('-' or a space, four digits), or nine digits.
// True with zip set to the five-digit number; false for any other text.
bool queryZip(const char* text, std::uint32_t& zip);
// A lookup's state text: after trimming, two letters or a state name of the
// converter's directory (any case). True with code set to its upper-case code.
bool queryState(Converter& conv, const char* text, std::string& code);
// The ZIP number as five digits.
std::string formatZip(std::uint32_t zip);

// One record as a host's data source delivers it.
struct SourceRecord {
  std::string zip5;
  std::string city;
  std::string cityState;  // CSTATE
  std::string zipState;   // ZSTATE
};

// Records of data/us-zipcodes.csv: every step-th line after the header, plus
// the first line of each state so that every state is present.
std::vector<SourceRecord> loadBundledSlice(const std::string& csvPath, std::size_t step);

// A DataSource over records held in memory, delivering the same records in
// both passes.
class VectorSource : public DataSource {
 public:
  explicit VectorSource(const std::vector<SourceRecord>& records) : records_(records) {}
  std::uint32_t RecordCount() override { return static_cast<std::uint32_t>(records_.size()); }
  int ScanNext(const char** cityState, const char** city, const char** zip5) override;
  int LoadNext(const char** zipState, const char** cityState, const char** city,
               const char** zip5) override;

 private:
  const std::vector<SourceRecord>& records_;
  std::size_t scanned_ = 0;
  std::size_t loaded_ = 0;
};

// What a correct index of a set of clean records answers (records whose
// state codes are two bytes that normalizeName leaves alone).
class AnswerModel {
 public:
  explicit AnswerModel(const std::vector<SourceRecord>& records);
  // Runs every query kind with the given texts against conv and aborts on
  // any answer the records do not support.
  void checkQueries(Converter& conv, const char* city, const char* state, const char* zip) const;
  // Checks that the index answers every record from every side, each
  // distinct query once.
  void checkEveryRecord(Converter& conv) const;

 private:
  // The parts of checkQueries. code is the state code that state names, when
  // isState (queryState's answer).
  void checkCityOfState(Converter& conv, const char* city, const char* state, bool isState,
                        const std::string& code) const;
  // With rememberOrder, the order of a state's lists is kept for the next
  // check of that state (worth it for a model that checks many inputs).
  void checkState(Converter& conv, const char* state, bool isState, const std::string& code,
                  bool rememberOrder) const;
  void checkZip(Converter& conv, const char* zip) const;
  void checkCity(Converter& conv, const char* city) const;
  // The built-in directory of state names answers text both ways consistently.
  void checkNames(Converter& conv, const char* text) const;
  // Queries without a text: every state, the data date.
  void checkWholeIndex(Converter& conv) const;

  struct ZipInfo {
    std::string city;      // normalized, upper case
    std::string zipState;  // upper case
  };
  std::map<std::uint32_t, ZipInfo> zips_;
  std::map<std::string, std::multiset<std::string>> zipsOfKey_;  // key text -> ZIP texts
  std::map<std::string, std::multiset<std::string>> zipsOfState_;
  std::map<std::string, std::set<std::string>> citiesOfState_;
  std::map<std::string, std::set<std::string>> statesOfCity_;  // upper city -> codes
  std::set<std::string> states_;
  std::vector<SourceRecord> records_;
  // The items of the cursor walked last, with room for the longest list.
  mutable TextList items_;
  // The ZIP codes and the cities of each state code in the order the index
  // listed them, once the list was found to hold exactly what the records say.
  mutable std::map<std::string, std::vector<std::string>> zipsOrder_;
  mutable std::map<std::string, std::vector<std::string>> citiesOrder_;
};

}  // namespace qvx::fuzz

#endif  // QVX_TESTS_FUZZ_FUZZ_SUPPORT_H
