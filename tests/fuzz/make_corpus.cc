// Writes the seed corpora of the fuzz targets: valid inputs, and copies of
// them each damaged in one place. Run it after a change of the index format
// or of an input layout, and check in what it writes:
//
//   qvx_fuzz_make_corpus tests/fuzz/corpus
//
// It replaces the files of corpus/<target>/ and leaves corpus/regression/
// alone.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace qvx::fuzz;
using Bytes = std::vector<std::uint8_t>;

// Joins four bytes with the lowest first, so 40 E2 01 00 reads as 123456. There is no bounds
// check: the caller must know that at + 3 still lies inside file.
std::uint32_t get32(const Bytes& file, std::size_t at) {
  return static_cast<std::uint32_t>(file[at]) | static_cast<std::uint32_t>(file[at + 1]) << 8 |
         static_cast<std::uint32_t>(file[at + 2]) << 16 |
         static_cast<std::uint32_t>(file[at + 3]) << 24;
}

// Overwrites size bytes in place, lowest byte first, and stops at the end of the file. A damaged
// copy therefore keeps its length, and an offset near or past the end changes fewer bytes or none.
void put(Bytes& file, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size && at + i < file.size(); ++i)
    file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One corpus directory, emptied on construction and filled by add(). The destructor prints the
// total, so main gives each writer a block of its own and the line appears when that target is
// finished.
class CorpusWriter {
 public:
  CorpusWriter(const std::string& root, const std::string& target)
      : directory_(root + "/" + target) {
    // mkdir makes one level at a time, so root has to come before the target's directory, and
    // root's own parent must exist. A directory left by an earlier run is reused.
    mkdir(root.c_str(), 0755);
    mkdir(directory_.c_str(), 0755);
    // Without this, seeds that have since been renamed or dropped would stay beside the new ones.
    removeFilesIn(directory_);
  }
  void add(const std::string& name, const Bytes& bytes) {
    writeWholeFile(directory_ + "/" + name, bytes);
    ++count_;
  }
  ~CorpusWriter() { std::printf("%s: %d inputs\n", directory_.c_str(), count_); }

 private:
  std::string directory_;
  int count_ = 0;
};

// Builds a real index through the library's own creator, so the seeds follow the current format.
// The creator writes to a path, hence the scratch directory; the bytes are read back before that
// directory is destroyed on return. Any result but CreateOk ends the program.
Bytes buildIndex(const std::vector<SourceRecord>& records) {
  ScratchDirectory directory;
  const std::string path = directory.path() + "/seed.idx";
  qvx::IndexCreator* creator = nullptr;
  check(OpenQVXIDXCreator(&creator) == qvx::ResultOk, "OpenQVXIDXCreator");
  VectorSource source(records);
  // A constant date, so that the index does not depend on the day it is built.
  const qvx::DataDate date{24, 6, 2024};
  const std::int32_t rc = creator->CreateIndex(&source, &date, path.c_str(), nullptr, nullptr);
  delete creator;
  check(rc == qvx::CreateOk, "building a seed index", std::to_string(rc));
  return readWholeFile(path);
}

// ---------------------------------------------------------------- open_index

// An index file as an input of open_index: the file, the query texts, the
// trailer's length with the bit that opens the file through a path.
Bytes indexInput(const Bytes& file, const std::string& city = {}, const std::string& state = {},
                 const std::string& zip = {}, bool throughFile = false) {
  Bytes input = file;
  std::string trailer;
  // With no query text at all the trailer stays empty; otherwise both NULs are written even if one
  // text is empty, so a text is known by its place.
  if (!city.empty() || !state.empty() || !zip.empty()) trailer = city + '\0' + state + '\0' + zip;
  // The last byte has seven bits for the length, 127 at most, because its top bit is the path
  // flag.
  check(trailer.size() < 0x80, "query texts too long for the trailer", trailer);
  input.insert(input.end(), trailer.begin(), trailer.end());
  // The length comes last, so a reader finds the trailer from the end of the input. FISHERS
  // ISLAND, NY and 06390 take 14 + 1 + 2 + 1 + 5 = 23 bytes, giving 0x17, or 0x97 with the path
  // flag.
  input.push_back(static_cast<std::uint8_t>(trailer.size() | (throughFile ? 0x80 : 0)));
  return input;
}

// Header fields by offset, for naming the damaged copies.
const std::pair<std::size_t, const char*> kHeaderFields[] = {
    {8, "zipsByStateOffset"},   {12, "zipsByStateCount"},       {16, "zipsByCityOffset"},
    {20, "zipsByCityCount"},    {24, "cityKeyTableOffset"},     {28, "cityKeyTableCount"},
    {32, "zipTableOffset"},     {36, "zipTableCount"},          {40, "cityTableOffset"},
    {44, "cityTableCount"},     {48, "stateTableOffset"},       {52, "stateTableCount"},
    {56, "zipDirectoryOffset"}, {60, "cityKeyDirectoryOffset"}, {76, "repeatMode"},
    {80, "byteAlphabet"},       {84, "maxKeyLength"},           {88, "codeTableOffset"},
    {92, "codeTreeOffset"},     {96, "symbolTableOffset"},
};

// Expects an intact index: the offsets read from it are used below without checks. The sample
// should be a record of that index, so that its query leads into the tables being damaged.
void damagedIndexes(CorpusWriter& out, const std::string& name, const Bytes& file,
                    const SourceRecord& sample) {
  const std::string city = upper(normalizeName(sample.city));
  out.add(name + "-valid", indexInput(file));
  out.add(name + "-valid-query", indexInput(file, city, sample.cityState, sample.zip5));

  // Starts from a fresh copy each time, so damages never add up, and appends the sample's query.
  auto variant = [&](const std::string& what, std::size_t at, std::uint64_t value, int size) {
    Bytes copy = file;
    put(copy, at, value, size);
    out.add(name + "-" + what, indexInput(copy, city, sample.cityState, sample.zip5));
  };
  // Keeps the first size bytes, which must not exceed the file's length. These inputs carry no
  // query texts.
  auto truncated = [&](const std::string& what, std::size_t size) {
    out.add(name + "-cut-" + what,
            indexInput(Bytes(file.begin(), file.begin() + static_cast<long>(size))));
  };

  // The header, one field at a time.
  variant("magic-QVX", 0, 0x00585651, 4);
  variant("magic-foreign", 0, 0x00585652, 4);
  variant("version-258", 4, 258, 4);
  variant("version-0", 4, 0, 4);
  // Three wrong values for each of the 20 fields, 60 inputs in all: the largest number, one too
  // many, and the file's length, which as an offset is the first position outside the file.
  for (const auto& [at, field] : kHeaderFields) {
    const std::uint32_t value = get32(file, at);
    variant(std::string(field) + "-max", at, 0xFFFFFFFFu, 4);
    variant(std::string(field) + "-plus1", at, value + 1u, 4);
    variant(std::string(field) + "-end", at, file.size(), 4);
  }

  // Truncated at the boundaries of the header, the model and the tables.
  const std::uint32_t zipDirectory = get32(file, 56);
  // These offsets come from the undamaged file, so every cut and every change below lands where
  // the table really begins.
  const std::uint32_t cityDirectory = get32(file, 60);
  const std::uint32_t zipTable = get32(file, 32);
  const std::uint32_t cityTable = get32(file, 40);
  const std::uint32_t stateTable = get32(file, 48);
  const std::uint32_t zipsByCity = get32(file, 16);
  const std::uint32_t zipsByState = get32(file, 8);
  const std::uint32_t cityKeys = get32(file, 24);
  // The header takes 100 bytes: this cut leaves it one byte short, the next one leaves it whole
  // with nothing behind it.
  truncated("header", 99);
  truncated("after-header", 100);
  // The model lies between the header and the ZIP directory. Were that directory at 1100, the cut
  // would fall at 100 + 500 = 600.
  truncated("in-model", 100 + (zipDirectory - 100) / 2);
  truncated("after-model", zipDirectory);
  truncated("after-directories", zipTable);
  // Ends inside the first city record, whose fields reach at least to byte 26.
  truncated("in-city-table", cityTable + 13);
  truncated("last-byte", file.size() - 1);

  // Directory entries: the first bucket in use of each directory.
  std::size_t zipBucket = 0, cityBucket = 0;
  // A directory entry is four bytes, a 16-bit first index and then a 16-bit count. The loop skips
  // entries whose count is zero; the limit stops it at entry 255 even if none is in use.
  while (zipBucket < 255 && file[zipDirectory + 4 * zipBucket + 2] == 0 &&
         file[zipDirectory + 4 * zipBucket + 3] == 0)
    ++zipBucket;
  while (cityBucket < 255 && file[cityDirectory + 4 * cityBucket + 2] == 0 &&
         file[cityDirectory + 4 * cityBucket + 3] == 0)
    ++cityBucket;
  variant("zipdir-first-max", zipDirectory + 4 * zipBucket, 0xFFFF, 2);
  variant("zipdir-count-max", zipDirectory + 4 * zipBucket + 2, 0xFFFF, 2);
  variant("citydir-first-max", cityDirectory + 4 * cityBucket, 0xFFFF, 2);
  variant("citydir-count-max", cityDirectory + 4 * cityBucket + 2, 0xFFFF, 2);
  // Changes only the low byte of the count, so 3 becomes 4. This is the subtle case: a count just
  // one too large, unlike the maximum above.
  variant("citydir-count-plus1", cityDirectory + 4 * cityBucket + 2,
          file[cityDirectory + 4 * cityBucket + 2] + 1u, 1);

  // Records and links of every table.
  variant("zip-number-max", zipTable, 0xFFFFFFFFu, 4);
  // One digit more than a ZIP code can have, though the number fits its field easily.
  variant("zip-number-six-digits", zipTable, 123456, 4);
  variant("zip-state-index-max", zipTable + 4, 0xFF, 1);
  variant("zip-city-index-missing", zipTable + 5, 0xFFFF, 2);
  // Writes the city table's own count as an index. Indexes start at 0, so with 8 cities the last
  // good one is 7 and this writes 8, the nearest wrong value.
  variant("zip-city-index-past", zipTable + 5, get32(file, 44), 2);
  variant("city-key-zeroed", cityTable, 0, 4);
  variant("city-key-ones", cityTable + 4, 0xFFFFFFFFu, 4);
  // Offsets within a city record: state index at 22 in one byte, first ZIP link at 23 and ZIP
  // count at 25 in two bytes each.
  variant("city-state-index-max", cityTable + 22, 0xFF, 1);
  variant("city-zip-first-max", cityTable + 23, 0xFFFF, 2);
  variant("city-zip-count-max", cityTable + 25, 0xFFFF, 2);
  variant("city-zip-count-zero", cityTable + 25, 0, 2);
  // A state record holds five 16-bit values: the code, then first index and count for its ZIP
  // codes, then the same pair for its cities.
  variant("state-code-nul", stateTable, 0, 2);
  variant("state-zip-first-max", stateTable + 2, 0xFFFF, 2);
  variant("state-zip-count-max", stateTable + 4, 0xFFFF, 2);
  variant("state-city-first-max", stateTable + 6, 0xFFFF, 2);
  variant("state-city-count-max", stateTable + 8, 0xFFFF, 2);
  variant("zips-by-city-max", zipsByCity, 0xFFFFFFFFu, 4);
  variant("zips-by-state-max", zipsByState, 0xFFFFFFFFu, 4);
  variant("city-keys-ones", cityKeys, 0xFFFFFFFFu, 4);

  // The model's sections: their first words and a word inside each.
  for (const auto& [at, section] : {std::pair<std::size_t, const char*>{88, "code-table"},
                                    {92, "code-tree"},
                                    {96, "symbol-table"}}) {
    const std::uint32_t offset = get32(file, at);
    // Both words must lie inside the file, since get32 reads the second one unchecked.
    if (offset + 8 > file.size()) continue;
    variant(std::string(section) + "-word0-max", offset, 0xFFFFFFFFu, 4);
    variant(std::string(section) + "-word0-zero", offset, 0, 4);
    // An exclusive or with a nonzero pattern is sure to change the word, whatever it held; a fixed
    // value might equal what is already there.
    variant(std::string(section) + "-word1-flip", offset + 4, get32(file, offset + 4) ^ 0x5A5A5A5Au,
            4);
  }
}

// ---------------------------------------------------------------- query_texts

Bytes queryInput(const std::string& city, const std::string& state, const std::string& zip) {
  ByteWriter w;
  w.text(city);
  w.text(state);
  w.text(zip);
  return w.bytes();
}

// ---------------------------------------------------------------- create_index

struct CreateInput {
  std::uint8_t mode = 1 << 3;  // progress sink given
  std::uint32_t countWord = 0;
  std::int8_t scanDelta = 0;
  std::int8_t loadDelta = 0;
  std::uint16_t cancelAt = 0;
  std::vector<SourceRecord> records;

  Bytes bytes() const {
    ByteWriter w;
    w.byte(mode);
    w.u32(countWord);
    // The signed differences travel as raw bytes: -1 is written as 0xFF.
    w.byte(static_cast<std::uint8_t>(scanDelta));
    w.byte(static_cast<std::uint8_t>(loadDelta));
    w.u16(cancelAt);
    w.byte(1);
    w.byte(7);
    w.u16(2005);
    // The count is a single byte and precedes the records, so an input can hold at most 255 of
    // them.
    w.byte(static_cast<std::uint8_t>(records.size()));
    for (const SourceRecord& r : records) {
      w.text(r.zip5);
      w.text(r.city);
      w.text(r.cityState);
      w.text(r.zipState);
    }
    return w.bytes();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];

  const std::vector<SourceRecord> one = {{"00501", "Holtsville", "NY", "NY"}};
  // The edits further down address these records by position, so reordering them changes what
  // those seeds test. New York has two ZIP codes, and Fishers Island has a city state that differs
  // from its ZIP state.
  const std::vector<SourceRecord> small = {
      {"10001", "New York", "NY", "NY"},    {"10002", "New York", "NY", "NY"},
      {"07001", "Avenel", "NJ", "NJ"},      {"07002", "Bayonne", "NJ", "NJ"},
      {"12345", "Schenectady", "NY", "NY"}, {"06390", "Fishers Island", "NY", "CT"},
      {"06001", "Avon", "CT", "CT"},        {"00601", "A", "PR", "PR"},
      {"00602", "Bo", "PR", "PR"}};
  // The large step keeps the index small, while the slice still has a record of every state.
  const std::vector<SourceRecord> bundled =
      loadBundledSlice(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv", 1500);

  {
    CorpusWriter out(root, "open_index");
    out.add("one-valid", indexInput(buildIndex(one)));
    // The sample is Fishers Island, so the queries use NY, the city's state, with a ZIP code whose
    // own state is CT.
    damagedIndexes(out, "small", buildIndex(small), small[5]);
    const Bytes file = buildIndex(bundled);
    out.add("bundled-valid", indexInput(file));
    out.add("bundled-valid-query",
            indexInput(file, bundled[3].city, bundled[3].cityState, bundled[3].zip5));
    // An index of no bytes: the input is just the length byte 0.
    out.add("empty", indexInput({}));
    // Through a file and a path, as a host opens one: whole, cut short, empty.
    out.add("file-bundled-valid-query",
            indexInput(file, bundled[3].city, bundled[3].cityState, bundled[3].zip5, true));
    out.add("file-cut-in-tables",
            indexInput(Bytes(file.begin(), file.begin() + static_cast<long>(file.size() / 2)), {},
                       {}, {}, true));
    out.add("file-empty", indexInput({}, {}, {}, {}, true));
  }

  {
    CorpusWriter out(root, "query_texts");
    const std::vector<SourceRecord> slice =
        loadBundledSlice(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv", 10);
    // Spreads the picks evenly over the slice. A slice of 4100 records gives steps of 512 and nine
    // picks, 0 to 4096. It needs at least eight records, as the step would otherwise be 0 and the
    // loop would not end.
    for (std::size_t i = 0; i < slice.size(); i += slice.size() / 8) {
      const SourceRecord& r = slice[i];
      const std::string tag = std::to_string(i);
      out.add(tag + "-valid", queryInput(r.city, r.cityState, r.zip5));
      out.add(tag + "-lower-state",
              queryInput(r.city,
                         std::string(1, static_cast<char>(r.cityState[0] | 0x20)) + r.cityState[1],
                         r.zip5));
      out.add(tag + "-extra-space", queryInput(" " + r.city, r.cityState, " " + r.zip5));
      out.add(tag + "-unknown-byte", queryInput(r.city + "~", r.cityState + "X", r.zip5 + "-1234"));
    }
    out.add("state-name", queryInput("new york", "NY", "10001"));
    out.add("empty", queryInput("", "", ""));
    out.add("long", queryInput(std::string(300, 'A'), std::string(300, 'N'), std::string(40, '9')));
    out.add("negative-zip", queryInput("A", "N", "-5"));
    // Bytes outside ASCII: a valid UTF-8 pair followed by 0xFF, which UTF-8 never uses, and stray
    // continuation bytes as the state.
    out.add("high-bytes", queryInput("\xC3\xA9\xFF", "\x80\x81", "\xFF"));
  }

  {
    CorpusWriter out(root, "create_index");
    std::vector<SourceRecord> twelve(bundled.begin(), bundled.begin() + 12);
    auto add = [&](const std::string& name, const CreateInput& input) {
      out.add(name, input.bytes());
    };
    // Each call starts from a new CreateInput with its own copy of the records, so a change cannot
    // reach the next seed. Changes that use |= on mode keep the progress sink; assigning 0 removes
    // it.
    auto with = [&](const std::vector<SourceRecord>& records, auto change) {
      CreateInput input;
      input.records = records;
      change(input);
      return input;
    };
    auto same = [](CreateInput&) {};
    add("one-valid", with(one, same));
    add("small-valid", with(small, same));
    add("twelve-valid", with(twelve, same));
    add("small-no-sink", with(small, [](CreateInput& in) { in.mode = 0; }));
    add("small-earlier-file", with(small, [](CreateInput& in) { in.mode |= 1 << 4; }));
    add("small-duplicate-zip", with(small, [](CreateInput& in) { in.records[1].zip5 = "10001"; }));
    // The text differs from record 0's but the number is the same, 10001, so comparing texts alone
    // would miss the duplicate.
    add("small-same-zip-number",
        with(small, [](CreateInput& in) { in.records[1].zip5 = "0010001"; }));
    add("small-empty-city", with(small, [](CreateInput& in) { in.records[2].city = "  \t "; }));
    add("small-unknown-zstate",
        with(small, [](CreateInput& in) { in.records[3].zipState = "ZZ"; }));
    add("small-zip-six-digits",
        with(small, [](CreateInput& in) { in.records[4].zip5 = "123456"; }));
    add("small-zip-negative", with(small, [](CreateInput& in) { in.records[4].zip5 = "-5"; }));
    add("small-count-plus1", with(small, [](CreateInput& in) {
          in.mode |= 1;
          in.countWord = 1;
        }));
    // The low byte 0xFF stands for -1 here, where the seed before adds 1.
    add("small-count-minus1", with(small, [](CreateInput& in) {
          in.mode |= 1;
          in.countWord = 0xFF;
        }));
    add("small-count-huge", with(small, [](CreateInput& in) {
          in.mode |= 2;
          in.countWord = 0xFFFFFFFFu;
        }));
    add("small-count-zero", with(small, [](CreateInput& in) {
          in.mode |= 2;
          in.countWord = 0;
        }));
    // The first pass differs from the nine records by one while the second does not; the next seed
    // does the reverse with one record too many.
    add("small-scan-short", with(small, [](CreateInput& in) { in.scanDelta = -1; }));
    add("small-load-long", with(small, [](CreateInput& in) { in.loadDelta = 1; }));
    // Every NY record turns to lower case in both codes, including Fishers Island, which loses its
    // CT. The others keep their codes, as their two states were already equal.
    add("small-lower-codes", with(small, [](CreateInput& in) {
          for (SourceRecord& r : in.records)
            r.cityState = r.zipState = upper(r.cityState) == "NY" ? "ny" : r.cityState;
        }));
    // Tidied and in upper case this is NEW YORK, the same city as record 1.
    add("small-untidy-city",
        with(small, [](CreateInput& in) { in.records[0].city = "  new   york "; }));
    add("small-long-city",
        with(small, [](CreateInput& in) { in.records[6].city = std::string(200, 'Q'); }));
    // The backslash is also the marker that ends a text in the input format, so this seed covers
    // its doubling too.
    add("small-odd-city", with(small, [](CreateInput& in) { in.records[6].city = "A\tB\\C\xE9"; }));
    add("small-one-letter-state", with(small, [](CreateInput& in) {
          in.records[7].cityState = in.records[7].zipState = "P";
          in.records[8].cityState = in.records[8].zipState = "P";
        }));
    // Only the city state gets the space; the ZIP state of the same record remains PR.
    add("small-spaced-state",
        with(small, [](CreateInput& in) { in.records[7].cityState = " PR"; }));
    add("small-cancel-at-4", with(small, [](CreateInput& in) {
          in.mode |= 1 << 2 | 1 << 4;
          in.cancelAt = 4;
        }));
    add("small-cancel-at-15", with(small, [](CreateInput& in) {
          in.mode |= 1 << 2;
          in.cancelAt = 15;
        }));
    add("small-cancel-in-build", with(small, [](CreateInput& in) {
          in.mode |= 1 << 2 | 1 << 4;
          in.cancelAt = 30;
        }));
  }
  return 0;
}
