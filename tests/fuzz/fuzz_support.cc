/*
 * Supports the fuzz targets: it turns fuzzer bytes into typed values, supplies scratch files, and
 * predicts what a ZIP code index must answer. A broken expectation goes through fail(), which
 * aborts the process. AnswerModel files the source records into maps under normalized, upper-case
 * keys, then puts queries to a converter and compares result codes and lists with those maps.
 * Lists come back through walkCursor, which checks the cursor's movements while it fills a
 * TextList. That list, items_, is one buffer that the model's checks share, so each list must be
 * compared before the next cursor is walked.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <utility>

namespace qvx::fuzz {

// The lengths go in through %.*s because a string_view need not end in a zero byte. Aborting,
// rather than returning an error, is what makes the fuzzer record the input as a crash.
void fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz check failed: %.*s %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// ---------------------------------------------------------------- input bytes

std::uint8_t ByteReader::byte() { return position_ < size_ ? data_[position_++] : 0; }

// Little-endian: the bytes 34 12 give 0x1234. The low byte is read in a statement of its own
// because the operands of | may be evaluated in either order. Missing bytes read as 0, so a short
// input still gives a value.
std::uint16_t ByteReader::u16() {
  const std::uint16_t low = byte();
  return static_cast<std::uint16_t>(low | byte() << 8);
}

// Low half first, so 78 56 34 12 gives 0x12345678; the separate statement fixes the order here
// too.
std::uint32_t ByteReader::u32() {
  const std::uint32_t low = u16();
  return low | static_cast<std::uint32_t>(u16()) << 16;
}

// Reads a text that ends at a backslash followed by a byte other than a backslash; both bytes are
// consumed. A doubled backslash stands for one. The length is tested before the next byte is
// looked at, so a text that reaches maxLength returns with whatever follows it, terminator
// included, still unread.
std::string ByteReader::text(std::size_t maxLength) {
  std::string out;
  while (out.size() < maxLength && position_ < size_) {
    char next = static_cast<char>(data_[position_++]);
    // A backslash that is the very last input byte has nothing to escape and is kept as an
    // ordinary character.
    if (next == '\\' && position_ < size_) {
      next = static_cast<char>(data_[position_++]);
      if (next != '\\') break;
    }
    out.push_back(next);
  }
  return out;
}

// Mirrors ByteReader::u16: the low byte goes first. The two orders must change together or stored
// inputs read back as other values.
void ByteWriter::u16(std::uint16_t value) {
  byte(static_cast<std::uint8_t>(value));
  byte(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value) {
  u16(static_cast<std::uint16_t>(value));
  u16(static_cast<std::uint16_t>(value >> 16));
}

// Writes what ByteReader::text reads back: each backslash doubled, then a backslash and a newline
// as the end mark. The three characters a\b become six bytes: a, two backslashes, b, backslash,
// newline.
void ByteWriter::text(const std::string& value) {
  for (char c : value) {
    byte(static_cast<std::uint8_t>(c));
    if (c == '\\') byte('\\');
  }
  byte('\\');
  byte('\n');
}

// Appends the bytes with neither length nor end mark, so the reading side has to know where they
// stop.
void ByteWriter::raw(const std::vector<std::uint8_t>& value) {
  bytes_.insert(bytes_.end(), value.begin(), value.end());
}

// ---------------------------------------------------------------- files

MemoryFile::MemoryFile() {
  fd_ = memfd_create("qvx-fuzz", 0);
  check(fd_ >= 0, "memfd_create");
  // The /proc path lets code that accepts only a file name open the memory file. It works within
  // this process and only while fd_ stays open.
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { close(fd_); }

// Replaces the whole content. Truncating first matters when the new data is shorter, since the old
// tail would otherwise remain. A size of 0 leaves an empty file.
void MemoryFile::assign(const std::uint8_t* data, std::size_t size) {
  check(ftruncate(fd_, 0) == 0, "ftruncate");
  std::size_t done = 0;
  while (done < size) {
    // pwrite may store fewer bytes than asked, hence the loop; it also leaves the descriptor's own
    // file position where it was.
    const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    check(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
}

// Prefers the memory-backed /dev/shm when it is writable, then a non-empty TMPDIR, then /tmp.
ScratchDirectory::ScratchDirectory() {
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  std::string pattern = base + "/qvx-fuzz-XXXXXX";
  // mkdtemp replaces the six X characters inside the string itself, so path_ may be taken from
  // pattern only after this call.
  check(mkdtemp(pattern.data()) != nullptr, "mkdtemp", pattern);
  path_ = pattern;
  // The stream stays open for the object's lifetime, so entries() can rewind it instead of opening
  // the directory for every input.
  listing_ = opendir(path_.c_str());
  check(listing_ != nullptr, "opendir", path_);
}

ScratchDirectory::~ScratchDirectory() {
  if (listing_ != nullptr) closedir(listing_);
  // rmdir removes only an empty directory, so the files have to go first.
  clear();
  rmdir(path_.c_str());
}

namespace {

// Reads from the stream's current position and leaves closing it to the caller. The names are
// sorted because readdir promises no order, which lets callers compare listings with a plain ==.
std::vector<std::string> namesIn(DIR* dir) {
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> ScratchDirectory::entries() const {
  // Besides going back to the start, rewinddir makes the stream reflect the directory as it is
  // now, so files created or removed since the last listing are seen.
  rewinddir(listing_);
  return namesIn(listing_);
}

std::vector<std::string> listDirectory(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  check(dir != nullptr, "opendir", directory);
  std::vector<std::string> names = namesIn(dir);
  closedir(dir);
  return names;
}

void removeFilesIn(const std::string& directory) {
  // All names are collected before the first unlink, so the removal doesn't disturb a listing in
  // progress. Subdirectories are not descended into, and a failed unlink is ignored.
  for (const std::string& name : listDirectory(directory)) unlink((directory + "/" + name).c_str());
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  check(static_cast<bool>(in), "cannot read", path);
  // istreambuf_iterator takes the raw bytes; an istream_iterator would skip white space.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "cannot write", path);
}

// ---------------------------------------------------------------- cursors

namespace {

// Returns a view into the cursor's own memory, not a copy. With a bound of 5, the terminator must
// be among the first six bytes.
std::string_view boundedText(const char* text, std::size_t maxTextLength) {
  check(text != nullptr, "cursor handed out a null text");
  // memchr rather than strlen: an unterminated text shows up as a length
  // beyond the bound (or as a sanitizer report), not as a long scan.
  const void* end = std::memchr(text, '\0', maxTextLength + 1);
  check(end != nullptr, "cursor text longer than its bound");
  return std::string_view(text, static_cast<std::size_t>(static_cast<const char*>(end) - text));
}

}  // namespace

// Walks the cursor forward into items, then backward against items, and tests both ends. The
// backward walk relies on the list the forward walk has just filled. The cursor is left at its
// first item.
void walkCursor(ResultCursor* cursor, std::size_t maxTextLength, TextList& items) {
  check(cursor != nullptr, "null cursor");
  const std::uint32_t count = cursor->Count();
  const char* text = nullptr;
  // A marker that is neither null nor a text the cursor could hand out: the address of the local
  // variable itself. A call that must not write its output is caught even if it writes null.
  const char* const untouched = reinterpret_cast<const char*>(&text);

  cursor->MoveFirst();
  check(cursor->IsFirst() == 1, "IsFirst after MoveFirst");
  // Only a list of one item has its first item also last; an empty cursor must answer 0.
  check(cursor->IsLast() == (count == 1 ? 1 : 0), "IsLast after MoveFirst");
  items.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    text = nullptr;
    check(cursor->Next(&text) == 1, "Next inside the cursor returned 0");
    items.add(boundedText(text, maxTextLength));
    // After the call for item i the cursor stands on i + 1, which is the last item when i + 2 ==
    // count. With three items that holds only after the second Next; after the third the cursor is
    // past the end and IsLast is 0 again.
    check(cursor->IsLast() == (i + 2 == count ? 1 : 0), "IsLast while walking forward");
  }
  text = untouched;
  check(cursor->Next(&text) == 0, "Next past the end returned 1");
  check(text == untouched, "Next past the end wrote its output");
  check(cursor->Count() == count, "Count changed while walking");

  const std::uint32_t last = cursor->MoveLast();
  // The position counts from 0, and an empty cursor also reports 0, so 0 alone doesn't tell one
  // item from none.
  check(last == (count > 0 ? count - 1 : 0), "MoveLast position");
  // An empty cursor counts as being at the first item but not at the last, which is why this test
  // and the next treat a count of 0 differently.
  check(cursor->IsFirst() == (count <= 1 ? 1 : 0), "IsFirst after MoveLast");
  check(cursor->IsLast() == (count > 0 ? 1 : 0), "IsLast after MoveLast");
  // The decrement sits in the condition because i is unsigned: the body sees count - 1 down to 0,
  // and a count of 0 skips the loop.
  for (std::uint32_t i = count; i-- > 0;) {
    text = nullptr;
    check(cursor->Prev(&text) == 1, "Prev inside the cursor returned 0");
    const std::string_view item = boundedText(text, maxTextLength);
    check(item == items[i], "Prev gave another item than Next", [&] {
      return std::to_string(i) + ": '" + std::string(items[i]) + "' then '" + std::string(item) +
             "'";
    });
  }
  text = untouched;
  check(cursor->Prev(&text) == 0, "Prev past the start returned 1");
  check(text == untouched, "Prev past the start wrote its output");
  text = untouched;
  // Once Prev has run off the start, Next doesn't bring the cursor back; it takes a MoveFirst or
  // MoveLast, as the steps below begin with.
  check(cursor->Next(&text) == 0, "Next after Prev ran off returned 1");

  // A Prev right after a Next hands out the item that follows.
  if (count >= 2) {
    cursor->MoveFirst();
    check(cursor->Next(&text) == 1 && cursor->Prev(&text) == 1, "Next then Prev");
    // Both calls hand out the current item and then move. Next gives item 0 and steps to 1, so
    // Prev gives item 1.
    check(boundedText(text, maxTextLength) == items[1], "Prev after Next is not item 1");
  }
  cursor->MoveFirst();
}

// ---------------------------------------------------------------- domain keys

std::string upper(std::string_view text) {
  std::string out(text);
  // Changes ASCII letters only and ignores the locale, so bytes from 0x80 up pass through
  // unchanged.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Trims white space of any kind at both ends but squeezes only runs of blanks inside; an inner tab
// stays. "  New   York\t" becomes "New York". Case is kept, so callers that build keys also apply
// upper().
std::string normalizeName(const std::string& text) {
  const char* const kWhite = " \t\n\v\f\r";
  const std::size_t begin = text.find_first_not_of(kWhite);
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(kWhite);
  std::string out;
  // A blank is held back until a further character arrives, so a run of blanks yields one.
  bool space = false;
  for (std::size_t i = begin; i <= end; ++i) {
    if (text[i] == ' ') {
      space = true;
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(text[i]);
  }
  return out;
}

// Lenient reading in the style of atoi: white space, one optional sign, then digits up to the
// first other character. "00501-1234" gives 501, and a text without digits gives 0. Too many
// digits wrap modulo 2^32. queryZip is the strict counterpart for query texts.
std::uint32_t parseZip(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  // Either sign is consumed, but only '-' sets the flag.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value * 10 + static_cast<std::uint32_t>(*text - '0');
  // Unsigned subtraction wraps by definition, so "-5" gives 4294967291.
  return negative ? 0u - value : value;
}

namespace {

// '\t' to '\r' are the codes 9 to 13: tab, newline, vertical tab, form feed and carriage return.
bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool onlyWhite(const char* text) {
  while (isWhite(*text)) ++text;
  return *text == '\0';
}

// The caller guarantees count digits at text. queryZip passes at most 5, so the value stays below
// 100000.
std::uint32_t digitsValue(const char* text, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
  return value;
}

}  // namespace

// Decides whether a query text is a ZIP code at all. "501", "10001-1234" and "100011234" are
// accepted as 501, 10001 and 10001; "100011" is refused for its six digits. zip is written only
// when the result is true.
bool queryZip(const char* text, std::uint32_t& zip) {
  while (isWhite(*text)) ++text;
  std::size_t digits = 0;
  while (isDigit(text[digits])) ++digits;
  const char* rest = text + digits;
  bool accepted = false;
  if (digits >= 1 && digits <= 5) {
    // An optional ZIP+4 extension: '-' or one space, then four digits.
    const bool extension = (rest[0] == '-' || rest[0] == ' ') && isDigit(rest[1]) &&
                           isDigit(rest[2]) && isDigit(rest[3]) && isDigit(rest[4]);
    // The second alternative covers a plain code with trailing white space, such as "12345 ".
    // "12345 678" fails both, since three digits are neither an extension nor white space.
    accepted = (extension && onlyWhite(rest + 5)) || onlyWhite(rest);
  } else if (digits == 9) {
    accepted = onlyWhite(rest);
  }
  if (!accepted) return false;
  // In the nine-digit form the last four digits are the extension and don't take part in the
  // lookup.
  zip = digitsValue(text, digits == 9 ? 5 : digits);
  return true;
}

// Two letters are taken as a code without asking whether such a state exists; the model's maps
// settle that later. Other texts are looked up as a state name in the converter's own directory,
// which checkNames tests separately. code keeps its old value when the result is false.
bool queryState(Converter& conv, const char* text, std::string& code) {
  const std::string state = normalizeName(text);
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (state.size() == 2 && isLetter(state[0]) && isLetter(state[1])) {
    code = upper(state);
    return true;
  }
  const char* fromName = nullptr;
  if (conv.GetStateNames()->CodeOfName(state.c_str(), &fromName) != 1) return false;
  code = fromName;
  return true;
}

std::string formatZip(std::uint32_t zip) {
  char buffer[16];
  // Pads to five digits, so 501 becomes "00501". The buffer also holds the ten digits of the
  // largest 32-bit value.
  std::snprintf(buffer, sizeof buffer, "%05u", zip);
  return buffer;
}

// Keeps every step-th data row plus the first row of each state, so a coarse step loses no state.
// With a step of 100, rows 0, 100 and 200 stay, and so does row 37 if its state is new there. step
// must not be 0.
std::vector<SourceRecord> loadBundledSlice(const std::string& csvPath, std::size_t step) {
  std::ifstream in(csvPath);
  check(static_cast<bool>(in), "cannot read", csvPath);
  std::string line;
  std::getline(in, line);  // header
  std::vector<SourceRecord> records;
  std::set<std::string> seenStates;
  // The first three fields: ZIP code, city, state.
  const auto field = [&line](std::size_t& from) {
    // Without a further comma the field runs to the end of the line. from is capped at the line's
    // length, so a missing field comes out empty instead of making substr throw.
    const std::size_t comma = std::min(line.find(',', from), line.size());
    std::string out = line.substr(from, comma - from);
    from = std::min(comma + 1, line.size());
    return out;
  };
  for (std::size_t n = 0; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t from = 0;
    SourceRecord record;
    record.zip5 = field(from);
    record.city = field(from);
    record.cityState = field(from);
    // The rows supply a single state, so it serves as both the city's and the ZIP code's.
    record.zipState = record.cityState;
    // The state is recorded before the || below. Were the insert placed after n % step == 0,
    // short-circuiting would skip it for sampled rows, and a later row of the same state would
    // count as its first.
    const bool newState = seenStates.insert(record.cityState).second;
    if (newState || n % step == 0) records.push_back(std::move(record));
  }
  return records;
}

// The pointers refer to the strings in records_, so they hold only while those records stay
// unchanged. This pass and LoadNext have separate counters; neither starts over once it has
// returned 0.
int VectorSource::ScanNext(const char** cityState, const char** city, const char** zip5) {
  if (scanned_ == records_.size()) return 0;
  const SourceRecord& r = records_[scanned_++];
  *cityState = r.cityState.c_str();
  *city = r.city.c_str();
  *zip5 = r.zip5.c_str();
  return 1;
}

int VectorSource::LoadNext(const char** zipState, const char** cityState, const char** city,
                           const char** zip5) {
  if (loaded_ == records_.size()) return 0;
  const SourceRecord& r = records_[loaded_++];
  *zipState = r.zipState.c_str();
  *cityState = r.cityState.c_str();
  *city = r.city.c_str();
  *zip5 = r.zip5.c_str();
  return 1;
}

// ---------------------------------------------------------------- answers

namespace {

// Longest text a cursor or result text may hand out: a key expands to at
// most 258 characters.
constexpr std::size_t kMaxAnswer = 258;

// True when items are the elements of expected in their order.
template <typename Container>
bool sameInOrder(const TextList& items, const Container& expected) {
  if (items.size() != expected.size()) return false;
  std::size_t i = 0;
  // The index is tested before *next is read; as the sizes are equal, that also keeps next from
  // being read at its end.
  for (auto next = expected.begin(); i < items.size() && items[i] == *next; ++next) ++i;
  return i == items.size();
}

// True when items, in any order, are the elements of expected: a std::set or
// std::multiset, so already in ascending order and not sorted again. Lists
// mostly come in that order already: comparing them as they are first spares
// the sort and its comparisons of unequal texts (each of which the fuzzer's
// memcmp hook records).
template <typename SortedContainer>
bool sameItems(TextList& items, const SortedContainer& expected) {
  if (sameInOrder(items, expected)) return true;
  const std::vector<std::string_view>& sorted = items.sorted();
  // The four-iterator form of std::equal also fails on different lengths.
  return std::equal(sorted.begin(), sorted.end(), expected.begin(), expected.end());
}

// sameItems for a list that comes in an order of the index's own (a state's
// ZIP codes and cities are not sorted as texts): the order of the last list
// that matched, kept in orders under key when remember is set, is compared
// with first, so that a list met before is not sorted again.
template <typename SortedContainer>
bool sameItemsAsBefore(TextList& items, const SortedContainer& expected,
                       std::map<std::string, std::vector<std::string>>& orders,
                       const std::string& key, bool remember) {
  // A remembered order once passed sameItems against the expected set of its key, so matching it
  // proves the list right without sorting. This holds as long as a key always comes with the same
  // set.
  const auto seen = orders.find(key);
  if (seen != orders.end() && sameInOrder(items, seen->second)) return true;
  if (!sameItems(items, expected)) return false;
  if (remember) {
    std::vector<std::string>& order = orders[key];
    order.assign(items.size(), {});
    // The texts are copied because the next cursor walk refills items.
    for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i];
  }
  return true;
}

std::string describe(const char* query, std::int32_t rc) {
  return std::string(query) + " returned " + std::to_string(rc);
}

// Fails unless rc is one of codes, naming the query, the code and the text.
void expectCode(std::int32_t rc, std::initializer_list<std::int32_t> codes, const char* query,
                std::string_view text) {
  if (std::find(codes.begin(), codes.end(), rc) == codes.end()) fail(describe(query, rc), text);
}

std::string_view answerText(const char* text) {
  check(text != nullptr, "null result text");
  const void* end = std::memchr(text, '\0', kMaxAnswer + 1);
  check(end != nullptr, "result text longer than any key");
  return std::string_view(text, static_cast<std::size_t>(static_cast<const char*>(end) - text));
}

}  // namespace

// Builds one map per kind of query. zips_ is keyed by number so that "501" and "00501" meet in one
// entry; the others use the texts that the index hands out.
AnswerModel::AnswerModel(const std::vector<SourceRecord>& records) : records_(records) {
  for (const SourceRecord& r : records) {
    const std::string city = upper(normalizeName(r.city));
    const std::string cityState = upper(r.cityState);
    const std::string zipState = upper(r.zipState);
    const std::string zip = formatZip(parseZip(r.zip5.c_str()));
    zips_[parseZip(r.zip5.c_str())] = ZipInfo{city, zipState};
    // The two states of a record go to different maps. ZIP 10001 with city " New  York", CSTATE ny
    // and ZSTATE NJ is listed under "NEW YORKNY" here and under "NJ" in zipsOfState_, while its
    // city goes under "NY" in citiesOfState_.
    zipsOfKey_[city + cityState].insert(zip);
    zipsOfState_[zipState].insert(zip);
    citiesOfState_[cityState].insert(city);
    statesOfCity_[city].insert(cityState);
    states_.insert(cityState);
  }
  // Room for the longest list a query of these records hands out.
  std::size_t count = states_.size();
  // Item count and text size are maximized separately, since the list with the most items need not
  // be the one with the most text.
  std::size_t bytes = 2 * states_.size();
  for (const auto& [code, zips] : zipsOfState_) {
    count = std::max(count, zips.size());
    bytes = std::max(bytes, 5 * zips.size());
  }
  for (const auto& [code, cities] : citiesOfState_) {
    std::size_t length = 0;
    for (const std::string& city : cities) length += city.size();
    count = std::max(count, cities.size());
    bytes = std::max(bytes, length);
  }
  items_.reserve(count, bytes);
}

void AnswerModel::checkQueries(Converter& conv, const char* city, const char* state,
                               const char* zip) const {
  // Every lookup reads a text the same way: a state text names one state
  // code or none, a city text is read as the creator reads names.
  std::string code;
  const bool isState = queryState(conv, state, code);
  checkCityOfState(conv, city, state, isState, code);
  // Orders are remembered here because one model can be queried again and again.
  checkState(conv, state, isState, code, true);
  checkZip(conv, zip);
  checkCity(conv, city);
  checkNames(conv, city);
  checkNames(conv, state);
  checkWholeIndex(conv);
}

void AnswerModel::checkEveryRecord(Converter& conv) const {
  // Each distinct query once: the converter is read-only, so asking again
  // for a state or a city of many records checks nothing new.
  std::set<std::string> statesDone;
  std::set<std::string> citiesDone;
  std::set<std::pair<std::string, std::string>> keysDone;
  for (const SourceRecord& r : records_) {
    const std::string city = normalizeName(r.city);
    // Both states are asked about, as they may differ within a record. The sets hold the state
    // texts as given, so "ny" and "NY" are two queries.
    for (const std::string* state : {&r.cityState, &r.zipState}) {
      std::string code;
      const bool isState = queryState(conv, state->c_str(), code);
      if (keysDone.emplace(city, *state).second)
        checkCityOfState(conv, city.c_str(), state->c_str(), isState, code);
      if (statesDone.insert(*state).second) {
        // No order is remembered: each state text is asked once in this run.
        checkState(conv, state->c_str(), isState, code, false);
        checkNames(conv, state->c_str());
      }
    }
    checkZip(conv, r.zip5.c_str());
    if (citiesDone.insert(city).second) {
      checkCity(conv, city.c_str());
      checkNames(conv, city.c_str());
    }
  }
  checkWholeIndex(conv);
}

void AnswerModel::checkCityOfState(Converter& conv, const char* city, const char* state,
                                   bool isState, const std::string& code) const {
  ResultCursor* cursor = nullptr;
  std::int32_t rc;
  const std::string cityName = upper(normalizeName(city));
  // ZIP codes of a city.
  {
    rc = conv.ZipCodesOfCity(city, state, &cursor);
    const auto hit = zipsOfKey_.find(cityName + code);
    // Without a state, code is empty and hit means nothing, so this case must be tested first.
    if (!isState) {
      expectCode(rc, {ResultInvalidState}, "ZipCodesOfCity of no state", state);
    } else if (hit != zipsOfKey_.end()) {
      expectCode(rc, {ResultOk}, "ZipCodesOfCity of a stored key", cityName);
      walkCursor(cursor, 5, items_);
      check(sameItems(items_, hit->second), "ZipCodesOfCity list", cityName);
    } else {
      // The model knows only that the key is absent, not which of the two reasons the index finds,
      // so either code passes.
      if (rc != ResultInvalidCity && rc != ResultZipsOfCityNotFound)
        fail(describe("ZipCodesOfCity of an unknown key", rc), cityName + code);
    }
  }
}

void AnswerModel::checkState(Converter& conv, const char* state, bool isState,
                             const std::string& code, bool rememberOrder) const {
  ResultCursor* cursor = nullptr;
  std::int32_t rc;
  // ZIP codes of a state.
  {
    rc = conv.ZipCodesOfState(state, &cursor);
    const auto hit = zipsOfState_.find(code);
    if (!isState) {
      expectCode(rc, {ResultInvalidState}, "ZipCodesOfState of no state", state);
    } else if (hit != zipsOfState_.end()) {
      expectCode(rc, {ResultOk}, "ZipCodesOfState of a stored state", state);
      walkCursor(cursor, 5, items_);
      // zipsOrder_ and citiesOrder_ are separate maps because both are keyed by the bare state
      // code.
      check(sameItemsAsBefore(items_, hit->second, zipsOrder_, code, rememberOrder),
            "ZipCodesOfState list", state);
    } else {
      // This also covers a state that occurs only as a CSTATE: it has cities below but no ZIP
      // codes here.
      expectCode(rc, {ResultZipsOfStateNotFound}, "ZipCodesOfState", state);
    }
  }

  // Cities of a state.
  {
    rc = conv.CitiesOfState(state, &cursor);
    const auto hit = citiesOfState_.find(code);
    if (!isState) {
      expectCode(rc, {ResultInvalidState}, "CitiesOfState of no state", state);
    } else if (hit != citiesOfState_.end()) {
      expectCode(rc, {ResultOk}, "CitiesOfState of a stored state", state);
      walkCursor(cursor, kMaxAnswer, items_);
      check(sameItemsAsBefore(items_, hit->second, citiesOrder_, code, rememberOrder),
            "CitiesOfState list", state);
    } else {
      expectCode(rc, {ResultCitiesOfStateNotFound}, "CitiesOfState", state);
    }
  }
}

void AnswerModel::checkZip(Converter& conv, const char* zip) const {
  std::int32_t rc;
  // City and state of a ZIP code.
  {
    const char* text = nullptr;
    std::uint32_t number = 0;
    const bool isZip = queryZip(zip, number);
    // A text that is no ZIP code never reads number, which would still be 0.
    const auto hit = isZip ? zips_.find(number) : zips_.end();
    rc = conv.CityOfZipCode(zip, &text);
    if (!isZip) {
      expectCode(rc, {ResultInvalidZip}, "CityOfZipCode of no ZIP code", zip);
    } else if (hit != zips_.end()) {
      expectCode(rc, {ResultOk}, "CityOfZipCode of a stored ZIP", zip);
      check(answerText(text) == hit->second.city, "CityOfZipCode text", zip);
    } else {
      expectCode(rc, {ResultCityOfZipNotFound}, "CityOfZipCode", zip);
    }
    // Cleared so that a StateOfZipCode that reports success without writing its output fails as a
    // null text rather than passing on the city's pointer.
    text = nullptr;
    rc = conv.StateOfZipCode(zip, &text);
    if (!isZip) {
      expectCode(rc, {ResultInvalidZip}, "StateOfZipCode of no ZIP code", zip);
    } else if (hit != zips_.end()) {
      expectCode(rc, {ResultOk}, "StateOfZipCode of a stored ZIP", zip);
      check(answerText(text) == hit->second.zipState, "StateOfZipCode text", zip);
    } else {
      expectCode(rc, {ResultStateOfZipNotFound}, "StateOfZipCode", zip);
    }
  }
}

void AnswerModel::checkCity(Converter& conv, const char* city) const {
  ResultCursor* cursor = nullptr;
  std::int32_t rc;
  const std::string cityName = upper(normalizeName(city));
  // States of a city.
  {
    rc = conv.StatesOfCity(city, &cursor);
    const auto hit = statesOfCity_.find(cityName);
    if (hit != statesOfCity_.end()) {
      expectCode(rc, {ResultOk}, "StatesOfCity of a stored city", city);
      walkCursor(cursor, 2, items_);
      check(sameItems(items_, hit->second), "StatesOfCity list", city);
    } else {
      // As with ZipCodesOfCity, absence is all the model can tell, so both codes are allowed.
      expectCode(rc, {ResultInvalidCity, ResultStatesOfCityNotFound},
                 "StatesOfCity of an unknown city", city);
    }
  }
}

void AnswerModel::checkNames(Converter& conv, const char* text) const {
  // The built-in directory of state names answers both ways consistently.
  StateNameDirectory* names = conv.GetStateNames();
  check(names != nullptr && names == conv.GetStateNames(), "GetStateNames pointer");
  const char* code = nullptr;
  // Tries the text as a name and then as a code; when a lookup finds nothing there is no pair to
  // compare. The comparisons ignore ASCII case, since the directory may answer in another case
  // than the query's.
  if (names->CodeOfName(text, &code) == 1) {
    const char* name = nullptr;
    check(names->NameOfCode(code, &name) == 1, "NameOfCode of a code from CodeOfName", text);
    check(upper(answerText(name)) == upper(text), "CodeOfName and NameOfCode disagree", text);
  }
  const char* name = nullptr;
  if (names->NameOfCode(text, &name) == 1) {
    check(names->CodeOfName(name, &code) == 1, "CodeOfName of a name from NameOfCode", text);
    check(upper(answerText(code)) == upper(text), "NameOfCode and CodeOfName disagree", text);
  }
}

void AnswerModel::checkWholeIndex(Converter& conv) const {
  ResultCursor* cursor = nullptr;
  const std::int32_t rc = conv.AllStates(&cursor);
  expectCode(rc, {ResultOk}, "AllStates", {});
  walkCursor(cursor, 2, items_);
  // Unlike the other lists, AllStates must come in ascending order, so it is compared position by
  // position with the sorted set. Testing the sizes first keeps items_[i++] in range.
  bool same = items_.size() == states_.size();
  std::size_t i = 0;
  for (auto state = states_.begin(); same && state != states_.end(); ++state)
    same = items_[i++] == *state;
  check(same, "AllStates list");

  check(conv.GetDataDate() != nullptr && conv.GetDataDate() == conv.GetDataDate(),
        "GetDataDate pointer");
}

}  // namespace qvx::fuzz
