// How every lookup reads the texts a host hands it, seen from a host: one
// table of ZIP, state and city texts (well-formed ones in every spelling,
// texts that name nothing, null texts) and what each lookup answers. A text
// that names no place must never be answered with another place.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "public_api/cursor_items.h"
#include "qvxconv.h"
#include "support/record_source.h"
#include "support/temp_dir.h"

namespace {

using qvx::host_testing::sortedItems;
using qvx::internal::testing::record;
using qvx::internal::testing::RecordSource;
using qvx::internal::testing::SourceRow;

// Each row is here for a case below: ZIP numbers that a wrapped overflow
// reaches (90210), short ZIP codes (00501, 02134), cities whose names other
// texts once reached (YORK, NE from "New York"; VICTOR, IA from "VICTORIA"
// and an empty state), a city in two states.
const std::vector<SourceRow> kRows = {
    record("90210", "Beverly Hills", "CA"), record("90211", "Beverly Hills", "CA"),
    record("94105", "San Francisco", "CA"), record("00501", "Holtsville", "NY"),
    record("10001", "New York", "NY"),      record("02134", "Allston", "MA"),
    record("68467", "York", "NE"),          record("17401", "York", "PA"),
    record("52585", "Victor", "IA"),        record("29620", "Abbeville", "SC"),
    record("36310", "Abbeville", "AL"),     record("20001", "Washington", "DC"),
};

using Texts = std::vector<std::string>;

enum class Lookup {
  kZip,       // CityOfZipCode(a) and StateOfZipCode(a): answer {city, state}
  kCity,      // ZipCodesOfCity(a, b)
  kState,     // ZipCodesOfState(a)
  kCities,    // CitiesOfState(a)
  kStatesOf,  // StatesOfCity(a)
};

struct Case {
  Lookup lookup;
  const char* a;
  const char* b;
  std::int32_t code;  // for kZip, CityOfZipCode's; StateOfZipCode's is its counterpart
  Texts answer;       // on ResultOk; lists sorted
};

const Texts kBeverlyHills = {"90210", "90211"};
const Texts kCaliforniaZips = {"90210", "90211", "94105"};
const Texts kCaliforniaCities = {"BEVERLY HILLS", "SAN FRANCISCO"};
const Texts kNewYorkZips = {"00501", "10001"};

const Case kCases[] = {
    // ZIP texts: five digits, fewer with leading zeros, ZIP+4 in each
    // spelling, surrounding white space.
    {Lookup::kZip, "90210", nullptr, qvx::ResultOk, {"BEVERLY HILLS", "CA"}},
    {Lookup::kZip, " 90210 ", nullptr, qvx::ResultOk, {"BEVERLY HILLS", "CA"}},
    {Lookup::kZip, "\t90210\r\n", nullptr, qvx::ResultOk, {"BEVERLY HILLS", "CA"}},
    {Lookup::kZip, "90210-1234", nullptr, qvx::ResultOk, {"BEVERLY HILLS", "CA"}},
    {Lookup::kZip, "90210 1234", nullptr, qvx::ResultOk, {"BEVERLY HILLS", "CA"}},
    {Lookup::kZip, "902101234", nullptr, qvx::ResultOk, {"BEVERLY HILLS", "CA"}},
    {Lookup::kZip, " 90211-0000 ", nullptr, qvx::ResultOk, {"BEVERLY HILLS", "CA"}},
    {Lookup::kZip, "501", nullptr, qvx::ResultOk, {"HOLTSVILLE", "NY"}},
    {Lookup::kZip, "00501", nullptr, qvx::ResultOk, {"HOLTSVILLE", "NY"}},
    {Lookup::kZip, "2134", nullptr, qvx::ResultOk, {"ALLSTON", "MA"}},
    {Lookup::kZip, "2134-0001", nullptr, qvx::ResultOk, {"ALLSTON", "MA"}},
    {Lookup::kZip, "021340001", nullptr, qvx::ResultOk, {"ALLSTON", "MA"}},
    // Well-formed, not in the index.
    {Lookup::kZip, "99999", nullptr, qvx::ResultCityOfZipNotFound, {}},
    {Lookup::kZip, "00000", nullptr, qvx::ResultCityOfZipNotFound, {}},
    {Lookup::kZip, "0", nullptr, qvx::ResultCityOfZipNotFound, {}},
    {Lookup::kZip, "999991234", nullptr, qvx::ResultCityOfZipNotFound, {}},
    // No ZIP code at all, the numbers that once wrapped onto 90210 among them.
    {Lookup::kZip, "4295057506", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "-4294877086", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "-90210", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "+90210", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "131072", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "9021012345", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90210-123", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90210-12345", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90210--1234", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90210  1234", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90210_1234", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90210-", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "-1234", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90 210", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "90210x", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "abc", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, "", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, " \t ", nullptr, qvx::ResultInvalidZip, {}},
    {Lookup::kZip, nullptr, nullptr, qvx::ResultInvalidZip, {}},

    // City and state texts read as the creator reads names.
    {Lookup::kCity, "Beverly Hills", "CA", qvx::ResultOk, kBeverlyHills},
    {Lookup::kCity, "  beverly   HILLS\t", " ca\n", qvx::ResultOk, kBeverlyHills},
    {Lookup::kCity, "Beverly Hills", "California", qvx::ResultOk, kBeverlyHills},
    {Lookup::kCity, "Beverly Hills", " CALIFORNIA ", qvx::ResultOk, kBeverlyHills},
    {Lookup::kCity, "New York", "new  york", qvx::ResultOk, {"10001"}},
    {Lookup::kCity, "York", "NE", qvx::ResultOk, {"68467"}},
    {Lookup::kCity, "Washington", "District of Columbia", qvx::ResultOk, {"20001"}},
    // A state text is taken whole, never by its first letters, and never
    // lends letters to the city or borrows them from it.
    {Lookup::kCity, "York", "New York", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "VICTORIA", "", qvx::ResultInvalidState, {}},
    {Lookup::kCity, "BEVERLY HILLSC", "A", qvx::ResultInvalidState, {}},
    {Lookup::kCity, "Beverly Hills", "CAX", qvx::ResultInvalidState, {}},
    {Lookup::kCity, "Beverly Hills", "Cal", qvx::ResultInvalidState, {}},
    {Lookup::kCity, "Beverly Hills", "C A", qvx::ResultInvalidState, {}},
    {Lookup::kCity, "Beverly Hills", "C1", qvx::ResultInvalidState, {}},
    {Lookup::kCity, "Beverly Hills", nullptr, qvx::ResultInvalidState, {}},
    // Bytes that no stored name holds name no city.
    {Lookup::kCity, "Beverly Hills#", "CA", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "#Beverly Hills", "CA", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "Beverly\x01Hills", "CA", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "Beverly\tHills", "CA", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "Beverly Hills", "QQ", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "Beverly Hills", "NY", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "Beverly Hill", "CA", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, "", "CA", qvx::ResultZipsOfCityNotFound, {}},
    {Lookup::kCity, nullptr, "CA", qvx::ResultInvalidCity, {}},

    // One state text, one verdict, in both lookups that take a state alone.
    {Lookup::kState, "CA", nullptr, qvx::ResultOk, kCaliforniaZips},
    {Lookup::kCities, "CA", nullptr, qvx::ResultOk, kCaliforniaCities},
    {Lookup::kState, " ca ", nullptr, qvx::ResultOk, kCaliforniaZips},
    {Lookup::kCities, " ca ", nullptr, qvx::ResultOk, kCaliforniaCities},
    {Lookup::kState, "california", nullptr, qvx::ResultOk, kCaliforniaZips},
    {Lookup::kCities, "California", nullptr, qvx::ResultOk, kCaliforniaCities},
    {Lookup::kState, "New York", nullptr, qvx::ResultOk, kNewYorkZips},
    {Lookup::kCities, "New York", nullptr, qvx::ResultOk, {"HOLTSVILLE", "NEW YORK"}},
    {Lookup::kState, "TX", nullptr, qvx::ResultZipsOfStateNotFound, {}},
    {Lookup::kCities, "TX", nullptr, qvx::ResultCitiesOfStateNotFound, {}},
    {Lookup::kState, "Texas", nullptr, qvx::ResultZipsOfStateNotFound, {}},
    {Lookup::kCities, "Texas", nullptr, qvx::ResultCitiesOfStateNotFound, {}},
    {Lookup::kState, "DEX", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kCities, "DEX", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kState, "CAX", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kCities, "CAX", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kState, "D", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kCities, "R", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kState, "", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kCities, "", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kState, "New Yrok", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kCities, "N Y", nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kState, nullptr, nullptr, qvx::ResultInvalidState, {}},
    {Lookup::kCities, nullptr, nullptr, qvx::ResultInvalidState, {}},

    // States of a city: the same reading of the city text.
    {Lookup::kStatesOf, "Abbeville", nullptr, qvx::ResultOk, {"AL", "SC"}},
    {Lookup::kStatesOf, "  ABBEVILLE ", nullptr, qvx::ResultOk, {"AL", "SC"}},
    {Lookup::kStatesOf, "Beverly   Hills", nullptr, qvx::ResultOk, {"CA"}},
    {Lookup::kStatesOf, "york", nullptr, qvx::ResultOk, {"NE", "PA"}},
    {Lookup::kStatesOf, "Abbeville#", nullptr, qvx::ResultStatesOfCityNotFound, {}},
    {Lookup::kStatesOf, "#Abbeville", nullptr, qvx::ResultStatesOfCityNotFound, {}},
    {Lookup::kStatesOf, "Abbevill", nullptr, qvx::ResultStatesOfCityNotFound, {}},
    {Lookup::kStatesOf, "", nullptr, qvx::ResultStatesOfCityNotFound, {}},
    {Lookup::kStatesOf, " ", nullptr, qvx::ResultStatesOfCityNotFound, {}},
    {Lookup::kStatesOf, nullptr, nullptr, qvx::ResultInvalidCity, {}},
};

// Appended piece by piece: g++ 12 at -O3 misreads `"'" + std::string(text)`
// as an overlapping copy (restrict).
std::string shown(const char* text) {
  if (text == nullptr) return "(null)";
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

class LookupTextsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new qvx::internal::testing::TempDir("lookup-texts");
    qvx::IndexCreator* creator = nullptr;
    ASSERT_EQ(OpenQVXIDXCreator(&creator), qvx::ResultOk);
    RecordSource rows(kRows);
    const qvx::DataDate date = {1, 6, 2024};
    const std::int32_t built = creator->CreateIndex(&rows, &date, path().c_str(), nullptr, nullptr);
    delete creator;
    ASSERT_EQ(built, qvx::CreateOk);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path() { return dir_->file("lookup.qvx"); }

  void SetUp() override { ASSERT_EQ(OpenQVXConverter(path().c_str(), &converter_), qvx::ResultOk); }
  void TearDown() override { delete converter_; }

  // Runs one case's lookup; answer gets what it handed out on ResultOk.
  std::int32_t run(const Case& c, Texts& answer) {
    qvx::ResultCursor* cursor = nullptr;
    std::int32_t code = qvx::ResultUnknownFailure;
    switch (c.lookup) {
      case Lookup::kZip: {
        const char* text = nullptr;
        code = converter_->CityOfZipCode(c.a, &text);
        // Both ZIP lookups write the one result text: copy the city first.
        const std::string city = code == qvx::ResultOk ? text : "";
        const char* state = nullptr;
        const std::int32_t stateCode = converter_->StateOfZipCode(c.a, &state);
        // The two ZIP lookups read the text alike; only the not-found codes differ.
        const std::int32_t expected =
            code == qvx::ResultCityOfZipNotFound ? qvx::ResultStateOfZipNotFound : code;
        EXPECT_EQ(stateCode, expected);
        if (code == qvx::ResultOk && stateCode == qvx::ResultOk) answer = {city, state};
        return code;
      }
      case Lookup::kCity:
        code = converter_->ZipCodesOfCity(c.a, c.b, &cursor);
        break;
      case Lookup::kState:
        code = converter_->ZipCodesOfState(c.a, &cursor);
        break;
      case Lookup::kCities:
        code = converter_->CitiesOfState(c.a, &cursor);
        break;
      case Lookup::kStatesOf:
        code = converter_->StatesOfCity(c.a, &cursor);
        break;
    }
    if (code == qvx::ResultOk) answer = sortedItems(cursor);
    return code;
  }

  static qvx::internal::testing::TempDir* dir_;
  qvx::Converter* converter_ = nullptr;
};

qvx::internal::testing::TempDir* LookupTextsTest::dir_ = nullptr;

TEST_F(LookupTextsTest, EveryLookupReadsItsTextsOneWay) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("lookup " + std::to_string(static_cast<int>(c.lookup)) + " of " + shown(c.a) +
                 (c.lookup == Lookup::kCity ? ", " + shown(c.b) : std::string()));
    Texts answer;
    EXPECT_EQ(run(c, answer), c.code);
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace
