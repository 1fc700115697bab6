// Any byte string opened as an index file. Whatever the file holds, opening
// it and every query on it end with a code the operation may return, never
// with a crash, a leak, a hang or a read outside what the library owns; every
// cursor can be walked both ways and every text handed out is terminated.
//
// Input: the file's bytes, then up to 127 bytes of query texts separated by
// NUL bytes (city, state, ZIP), then one byte: its low seven bits give that
// trailer's length, and its top bit opens the file through OpenQVXConverter
// and a path, like a host. Without that bit the converter reads the bytes
// from memory: the same reads and the same answers without a file, so an
// input costs no system calls; the seed corpus holds inputs of both kinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "boundary/converter.h"
#include "fuzz_support.h"
#include "memory_opener.h"

namespace {

using namespace qvx::fuzz;
using qvx::ResultCursor;

// How far a walk over a damaged index follows what it finds.
constexpr std::size_t kFollowStates = 6;
constexpr std::size_t kFollowCities = 8;
constexpr std::size_t kFollowZips = 8;
constexpr std::size_t kMaxText = 258;
// A ZIP cursor over a damaged table may meet numbers of more than five
// digits; it must still hand out a short terminated text.
constexpr std::size_t kMaxZipText = 16;

// The last byte of an input.
constexpr std::uint8_t kTrailerLength = 0x7F;
constexpr std::uint8_t kThroughFile = 0x80;

bool isFailureCode(std::int32_t rc) { return rc >= qvx::ResultNotSupported && rc < 0; }

void checkCode(std::int32_t rc, std::initializer_list<std::int32_t> allowed, const char* query) {
  if (rc == qvx::ResultOk || isFailureCode(rc)) return;
  check(std::find(allowed.begin(), allowed.end(), rc) != allowed.end(), query,
        "returned " + std::to_string(rc));
}

// The lists the walks of an Explorer fill: one for each level of
// followLinks and one for walks whose items are not followed. They live from
// one input to the next, so that walking allocates only when a list outgrows
// every earlier one (with the sanitizers every allocation costs).
struct WalkLists {
  TextList states;
  TextList cities;
  TextList zips;
  TextList scratch;
};

WalkLists& walkLists() {
  static WalkLists* lists = new WalkLists;
  return *lists;
}

// Runs the queries of one index and walks whatever they hand out.
class Explorer {
 public:
  explicit Explorer(qvx::Converter& conv) : conv_(conv), lists_(walkLists()) {}

  void queryAll(const char* city, const char* state, const char* zip) {
    zipsOfCity(city, state, lists_.scratch);
    zipsOfState(state);
    citiesOfState(state, lists_.scratch);
    cityOfZip(zip);
    stateOfZip(zip);
    statesOfCity(city);
  }

  // Follows the links of the index: its states, their cities and ZIP codes.
  void followLinks() {
    const TextList& states = allStates();
    for (std::size_t s = 0; s < std::min(states.size(), kFollowStates); ++s) {
      const char* const state = states.text(s);
      zipsOfState(state);
      const TextList& cities = citiesOfState(state, lists_.cities);
      for (std::size_t c = 0; c < std::min(cities.size(), kFollowCities); ++c) {
        const char* const city = cities.text(c);
        statesOfCity(city);
        const TextList& zips = zipsOfCity(city, state, lists_.zips);
        for (std::size_t z = 0; z < std::min(zips.size(), kFollowZips); ++z) {
          cityOfZip(zips.text(z));
          stateOfZip(zips.text(z));
        }
      }
    }
  }

  // A null text is refused with the operation's own code, never followed.
  void queryNulls() {
    ResultCursor* out = nullptr;
    const char* text = nullptr;
    check(conv_.ZipCodesOfCity(nullptr, "NY", &out) == qvx::ResultInvalidCity, "null city");
    const std::int32_t rc = conv_.ZipCodesOfCity("X", nullptr, &out);
    check(rc == qvx::ResultInvalidCity || rc == qvx::ResultInvalidState, "null state");
    check(conv_.ZipCodesOfState(nullptr, &out) == qvx::ResultInvalidState, "null state");
    check(conv_.CitiesOfState(nullptr, &out) == qvx::ResultInvalidState, "null state");
    check(conv_.StatesOfCity(nullptr, &out) == qvx::ResultInvalidCity, "null city");
    check(conv_.CityOfZipCode(nullptr, &text) == qvx::ResultInvalidZip, "null ZIP");
    check(conv_.StateOfZipCode(nullptr, &text) == qvx::ResultInvalidZip, "null ZIP");
    check(out == nullptr && text == nullptr, "output written on a refused null text");
  }

  void checkFixedParts() {
    qvx::StateNameDirectory* names = conv_.GetStateNames();
    check(names != nullptr && names == conv_.GetStateNames(), "GetStateNames pointer");
    const char* text = nullptr;
    check(names->CodeOfName("new york", &text) == 1 && std::strcmp(text, "NY") == 0, "CodeOfName");
    check(names->NameOfCode("ny", &text) == 1 && std::strcmp(text, "NEW YORK") == 0, "NameOfCode");
    check(conv_.GetDataDate() != nullptr && conv_.GetDataDate() == conv_.GetDataDate(),
          "GetDataDate pointer");
  }

 private:
  // Each query that hands out a cursor walks it into a list (emptied when
  // the query fails) and returns that list.
  const TextList& zipsOfCity(const char* city, const char* state, TextList& items) {
    ResultCursor* out = nullptr;
    const std::int32_t rc = conv_.ZipCodesOfCity(city, state, &out);
    checkCode(rc, {qvx::ResultInvalidCity, qvx::ResultInvalidState, qvx::ResultZipsOfCityNotFound},
              "ZipCodesOfCity");
    return finish(rc, out, zipCursor_, kMaxZipText, items);
  }

  void zipsOfState(const char* state) {
    ResultCursor* out = nullptr;
    const std::int32_t rc = conv_.ZipCodesOfState(state, &out);
    checkCode(rc, {qvx::ResultInvalidState, qvx::ResultZipsOfStateNotFound}, "ZipCodesOfState");
    finish(rc, out, zipCursor_, kMaxZipText, lists_.scratch);
  }

  const TextList& citiesOfState(const char* state, TextList& items) {
    ResultCursor* out = nullptr;
    const std::int32_t rc = conv_.CitiesOfState(state, &out);
    checkCode(rc, {qvx::ResultInvalidState, qvx::ResultCitiesOfStateNotFound}, "CitiesOfState");
    return finish(rc, out, cityCursor_, kMaxText, items);
  }

  void statesOfCity(const char* city) {
    ResultCursor* out = nullptr;
    const std::int32_t rc = conv_.StatesOfCity(city, &out);
    checkCode(rc, {qvx::ResultInvalidCity, qvx::ResultStatesOfCityNotFound}, "StatesOfCity");
    finish(rc, out, stateCursor_, 2, lists_.scratch);
  }

  const TextList& allStates() {
    ResultCursor* out = nullptr;
    const std::int32_t rc = conv_.AllStates(&out);
    checkCode(rc, {}, "AllStates");
    return finish(rc, out, stateCursor_, 2, lists_.states);
  }

  void cityOfZip(const char* zip) {
    const char* text = nullptr;
    const std::int32_t rc = conv_.CityOfZipCode(zip, &text);
    checkCode(rc, {qvx::ResultInvalidZip, qvx::ResultCityOfZipNotFound}, "CityOfZipCode");
    answer(rc, text);
  }

  void stateOfZip(const char* zip) {
    const char* text = nullptr;
    const std::int32_t rc = conv_.StateOfZipCode(zip, &text);
    checkCode(rc, {qvx::ResultInvalidZip, qvx::ResultStateOfZipNotFound}, "StateOfZipCode");
    answer(rc, text);
  }

  void answer(std::int32_t rc, const char* text) {
    if (rc == qvx::ResultOk) {
      check(text != nullptr && std::memchr(text, '\0', kMaxText + 1) != nullptr,
            "result text not terminated");
    } else {
      check(text == nullptr, "output written on a failed lookup");
      if (isFailureCode(rc)) walkKnownCursors();
    }
  }

  const TextList& finish(std::int32_t rc, ResultCursor* out, ResultCursor*& known,
                         std::size_t maxText, TextList& items) {
    if (rc != qvx::ResultOk) {
      check(out == nullptr, "cursor written on a failed query");
      // Whatever a failure left in the cursors must be safe to walk.
      if (isFailureCode(rc)) walkKnownCursors();
      items.clear();
      return items;
    }
    check(known == nullptr || known == out, "a query kind handed out another cursor");
    known = out;
    walkCursor(out, maxText, items);
    return items;
  }

  void walkKnownCursors() {
    if (zipCursor_ != nullptr) walkCursor(zipCursor_, kMaxZipText, lists_.scratch);
    if (cityCursor_ != nullptr) walkCursor(cityCursor_, kMaxText, lists_.scratch);
    if (stateCursor_ != nullptr) walkCursor(stateCursor_, 2, lists_.scratch);
  }

  qvx::Converter& conv_;
  WalkLists& lists_;
  ResultCursor* zipCursor_ = nullptr;
  ResultCursor* cityCursor_ = nullptr;
  ResultCursor* stateCursor_ = nullptr;
};

// Opens the file's bytes through the exported function and a path, or
// straight from memory. Returns the converter, or null after checking the
// code of a refused open.
qvx::Converter* openIndex(const std::uint8_t* data, std::size_t size, bool throughFile) {
  std::int32_t rc;
  qvx::Converter* conv = nullptr;
  if (throughFile) {
    static MemoryFile file;
    file.assign(data, size);
    qvx::Converter* const untouched = reinterpret_cast<qvx::Converter*>(&file);
    conv = untouched;
    rc = OpenQVXConverter(file.path(), &conv);
    if (rc != qvx::ResultOk)
      check(conv == untouched, "OpenQVXConverter wrote its output on failure");
  } else {
    static MemoryOpener opener;
    opener.assign(data, size);
    auto converter = std::make_unique<qvx::internal::Converter>(opener);
    rc = converter->open("index");
    if (rc == qvx::ResultOk) conv = converter.release();
  }
  if (rc != qvx::ResultOk) {
    checkCode(rc, {qvx::ResultHeaderTruncated, qvx::ResultBadMagic, qvx::ResultNewerVersion},
              "OpenQVXConverter");
    return nullptr;
  }
  check(conv != nullptr, "OpenQVXConverter gave no converter");
  return conv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t trailer = 0;
  bool throughFile = false;
  if (size > 0) {
    trailer = std::min<std::size_t>(data[size - 1] & kTrailerLength, size - 1);
    throughFile = (data[size - 1] & kThroughFile) != 0;
  }
  const std::size_t fileSize = size > 0 ? size - 1 - trailer : 0;

  // The trailer's texts, NUL-separated; missing ones are empty.
  std::string texts[3];
  std::size_t which = 0;
  for (std::size_t i = fileSize; i < fileSize + trailer && which < 3; ++i) {
    if (data[i] == 0)
      ++which;
    else
      texts[which].push_back(static_cast<char>(data[i]));
  }

  qvx::Converter* conv = openIndex(data, fileSize, throughFile);
  if (conv == nullptr) return 0;

  Explorer explorer(*conv);
  explorer.checkFixedParts();
  explorer.queryNulls();
  const std::string longText(300, 'A');
  explorer.queryAll("HOLTSVILLE", "NY", "00501");
  explorer.queryAll("", "", "");
  explorer.queryAll("x", "n", "-1");
  explorer.queryAll(longText.c_str(), "nyc", "4294967295");
  explorer.queryAll(texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
  explorer.followLinks();
  explorer.checkFixedParts();
  delete conv;
  return 0;
}
