// Every converter query on a small index: answers, refusals, misses, and the
// lifetimes of what the converter hands out.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "index_fixture.h"
#include "small_index.h"

namespace qvx::testing {
namespace {

// Sorts a copy, so that a test can compare contents without fixing the order in which a cursor
// yields them.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

using Texts = std::vector<std::string>;

// The count includes the "." and ".." entries and the descriptor opendir itself holds, so only the
// difference between two calls means anything. Returns 0 when /proc cannot be read.
int openDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

// Each test gets a new fixture object and so its own converter, with cursor_ and text_ starting as
// null. Tests rely on that null to show that a refused query did not write its output. They free
// neither pointer, since both refer to what the converter hands out.
class ConverterQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(smallIndexPath().empty()) << "the small index did not build";
    std::int32_t code = 0;
    converter_ = openIndex(smallIndexPath(), &code);
    ASSERT_EQ(code, qvx::ResultOk);
  }

  ConverterPtr converter_;
  qvx::ResultCursor* cursor_ = nullptr;
  const char* text_ = nullptr;
};

// The state given is the city's state, not the ZIP code's: Fort Campbell is found under KY
// although its ZIP code 42223 belongs to TN.
TEST_F(ConverterQueriesTest, ZipCodesOfCity) {
  const struct {
    const char* city;
    const char* state;
    Texts zips;
  } cases[] = {
      {"Beverly Hills", "CA", {"90210", "90211"}},
      {"BEVERLY HILLS", "ca", {"90210", "90211"}},
      {" beverly  hills ", " ca ", {"90210", "90211"}},  // read as the creator reads names
      {"beverly hills", "California", {"90210", "90211"}},
      {"New York", "NY", {"10001", "10002", "10003"}},
      {"Holtsville", "NY", {"00501"}},
      {"Fort Campbell", "KY", {"42223"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(converter_->ZipCodesOfCity(c.city, c.state, &cursor_), qvx::ResultOk) << c.city;
    EXPECT_EQ(sorted(items(cursor_)), c.zips) << c.city << " " << c.state;
  }
  // Each of these is a miss rather than an invalid argument: a real city under the wrong state, a
  // name one letter short, a name with an extra character, an unknown name and an empty one.
  for (const auto& [city, state] :
       std::vector<std::pair<const char*, const char*>>{{"Beverly Hills", "NY"},
                                                        {"Beverly Hill", "CA"},
                                                        {"Beverly Hills#", "CA"},
                                                        {"Nowhere", "CA"},
                                                        {"", "CA"}}) {
    EXPECT_EQ(converter_->ZipCodesOfCity(city, state, &cursor_), qvx::ResultZipsOfCityNotFound)
        << city << "|" << state;
  }
}

// A state may be given as a two-letter code or as its full name, in either case. Other texts are
// refused as invalid, which is a different answer from a well-formed state that has no ZIP codes.
TEST_F(ConverterQueriesTest, ZipCodesOfState) {
  ASSERT_EQ(converter_->ZipCodesOfState("CA", &cursor_), qvx::ResultOk);
  const Texts upper = sorted(items(cursor_));
  EXPECT_EQ(upper, (Texts{"90210", "90211", "94105"}));
  ASSERT_EQ(converter_->ZipCodesOfState("ca", &cursor_), qvx::ResultOk);
  EXPECT_EQ(sorted(items(cursor_)), upper);
  // A ZIP code is listed under its own state, not its city's.
  ASSERT_EQ(converter_->ZipCodesOfState("TN", &cursor_), qvx::ResultOk);
  EXPECT_EQ(sorted(items(cursor_)), (Texts{"37201", "42223"}));
  ASSERT_EQ(converter_->ZipCodesOfState("California", &cursor_), qvx::ResultOk);
  EXPECT_EQ(sorted(items(cursor_)), upper);
  for (const char* code : {"CAL", "C", "", "Californi"}) {
    EXPECT_EQ(converter_->ZipCodesOfState(code, &cursor_), qvx::ResultInvalidState) << code;
  }
  // KY has a city in the index, but that city's only ZIP code counts for TN, so its ZIP list is
  // missing just like that of TX, which has no records at all.
  EXPECT_EQ(converter_->ZipCodesOfState("KY", &cursor_), qvx::ResultZipsOfStateNotFound);
  EXPECT_EQ(converter_->ZipCodesOfState("TX", &cursor_), qvx::ResultZipsOfStateNotFound);
}

// Cities are listed under their own state, so FORT CAMPBELL appears for KY here even though the
// ZIP query for KY finds nothing.
TEST_F(ConverterQueriesTest, CitiesOfState) {
  for (const char* code : {"CA", "ca", " CA ", "California"}) {
    ASSERT_EQ(converter_->CitiesOfState(code, &cursor_), qvx::ResultOk) << code;
    EXPECT_EQ(sorted(items(cursor_)), (Texts{"BEVERLY HILLS", "SAN FRANCISCO"})) << code;
  }
  ASSERT_EQ(converter_->CitiesOfState("KY", &cursor_), qvx::ResultOk);
  EXPECT_EQ(items(cursor_), (Texts{"FORT CAMPBELL"}));
  ASSERT_EQ(converter_->CitiesOfState("NY", &cursor_), qvx::ResultOk);
  EXPECT_EQ(cursor_->Count(), 2u);  // each city once, however many ZIP codes it has
  EXPECT_EQ(converter_->CitiesOfState("TX", &cursor_), qvx::ResultCitiesOfStateNotFound);
  for (const char* code : {"CAL", "C", ""}) {
    EXPECT_EQ(converter_->CitiesOfState(code, &cursor_), qvx::ResultInvalidState) << code;
  }
}

// The accepted forms include a short number after a blank, where " 501" means 00501, and a number
// with a four-digit suffix, which does not affect the answer. For 42223 the state is the ZIP
// code's own, TN, and not the KY of its city.
TEST_F(ConverterQueriesTest, CityAndStateOfZipCode) {
  const struct {
    const char* zip;
    const char* city;
    const char* state;
  } cases[] = {
      {"90210", "BEVERLY HILLS", "CA"}, {"00501", "HOLTSVILLE", "NY"},
      {" 501", "HOLTSVILLE", "NY"},     {"90211-1234", "BEVERLY HILLS", "CA"},
      {"42223", "FORT CAMPBELL", "TN"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(converter_->CityOfZipCode(c.zip, &text_), qvx::ResultOk) << c.zip;
    EXPECT_STREQ(text_, c.city);
    ASSERT_EQ(converter_->StateOfZipCode(c.zip, &text_), qvx::ResultOk) << c.zip;
    EXPECT_STREQ(text_, c.state);
  }
  // These are well-formed numbers without a record, so each query answers with its own not-found
  // code.
  for (const char* zip : {"00000", "99999", "90212"}) {
    EXPECT_EQ(converter_->CityOfZipCode(zip, &text_), qvx::ResultCityOfZipNotFound) << zip;
    EXPECT_EQ(converter_->StateOfZipCode(zip, &text_), qvx::ResultStateOfZipNotFound) << zip;
  }
  // 131072 is 2^17, the first number that does not fit the 17 bits used by the ZIP directory.
  for (const char* zip : {"abc", "", "131072"}) {
    EXPECT_EQ(converter_->CityOfZipCode(zip, &text_), qvx::ResultInvalidZip) << zip;
    EXPECT_EQ(converter_->StateOfZipCode(zip, &text_), qvx::ResultInvalidZip) << zip;
  }
}

// CityOfZipCode and StateOfZipCode return the same buffer on every success, so a caller that needs
// an answer after the next query must copy it. A miss changes neither the buffer nor the caller's
// pointer.
TEST_F(ConverterQueriesTest, ResultTextIsReplacedOnlyBySuccess) {
  const char* first = nullptr;
  ASSERT_EQ(converter_->CityOfZipCode("90210", &first), qvx::ResultOk);
  const char* second = nullptr;
  ASSERT_EQ(converter_->CityOfZipCode("10001", &second), qvx::ResultOk);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "NEW YORK");
  const char* untouched = "untouched";
  EXPECT_EQ(converter_->CityOfZipCode("00000", &untouched), qvx::ResultCityOfZipNotFound);
  EXPECT_STREQ(untouched, "untouched");
  EXPECT_STREQ(second, "NEW YORK");
  ASSERT_EQ(converter_->StateOfZipCode("90210", &text_), qvx::ResultOk);
  // The state query has overwritten the city: second now reads "CA" where it read "NEW YORK".
  EXPECT_EQ(text_, second);
  EXPECT_STREQ(second, "CA");
}

TEST_F(ConverterQueriesTest, StatesOfCityAndAllStates) {
  for (const char* city : {"Springfield", "SPRINGFIELD", "springfield"}) {
    ASSERT_EQ(converter_->StatesOfCity(city, &cursor_), qvx::ResultOk) << city;
    EXPECT_EQ(sorted(items(cursor_)), (Texts{"IL", "MA", "MO"}));
  }
  ASSERT_EQ(converter_->StatesOfCity("New York", &cursor_), qvx::ResultOk);
  EXPECT_EQ(items(cursor_), (Texts{"NY"}));
  // Kept to look at the cursor after later queries. StatesOfCity and AllStates share this one
  // cursor, as the comparison after AllStates shows.
  qvx::ResultCursor* states = cursor_;
  // Fills the cursor again, so that the first miss below has something to empty. The trailing
  // blank in the name is ignored.
  ASSERT_EQ(converter_->StatesOfCity("Springfield ", &cursor_), qvx::ResultOk);
  for (const char* city : {"Nowhere", "Springfiel", "Springfield#", "New", ""}) {
    EXPECT_EQ(converter_->StatesOfCity(city, &cursor_), qvx::ResultStatesOfCityNotFound) << city;
    EXPECT_EQ(states->Count(), 0u) << city;  // emptied, not left as it was
  }
  ASSERT_EQ(converter_->AllStates(&cursor_), qvx::ResultOk);
  EXPECT_EQ(cursor_, states);
  // Compared without sorting: the states come in ascending order of code. KY is among them through
  // its city alone.
  EXPECT_EQ(items(cursor_), (Texts{"CA", "IL", "KY", "MA", "MO", "NJ", "NY", "TN"}));
  EXPECT_EQ(itemsBackward(cursor_), (Texts{"TN", "NY", "NJ", "MO", "MA", "KY", "IL", "CA"}));
}

// Next and Prev both return the item the cursor stands on and then move. After MoveFirst, Next
// gives item 0 and moves on to item 1, so the following Prev gives item 1 and not item 0 again.
TEST_F(ConverterQueriesTest, CursorWalksWithThreeItems) {
  ASSERT_EQ(converter_->ZipCodesOfCity("New York", "NY", &cursor_), qvx::ResultOk);
  const Texts forward = items(cursor_);
  ASSERT_EQ(forward.size(), 3u);
  EXPECT_EQ(itemsBackward(cursor_), (Texts{forward[2], forward[1], forward[0]}));
  cursor_->MoveFirst();
  const char* text = nullptr;
  ASSERT_EQ(cursor_->Next(&text), 1);
  ASSERT_EQ(cursor_->Prev(&text), 1);
  EXPECT_EQ(text, forward[1]);
}

// A failed ZIP query leaves the earlier ZIP list readable and the caller's pointer unwritten. This
// differs from StatesOfCity, whose cursor is emptied by a miss.
TEST_F(ConverterQueriesTest, RefusedQueriesLeaveTheirCursorAsItWas) {
  ASSERT_EQ(converter_->ZipCodesOfState("NY", &cursor_), qvx::ResultOk);
  const Texts before = items(cursor_);
  qvx::ResultCursor* other = nullptr;
  EXPECT_EQ(converter_->ZipCodesOfCity("Nowhere", "NY", &other), qvx::ResultZipsOfCityNotFound);
  EXPECT_EQ(converter_->ZipCodesOfState("ZZ", &other), qvx::ResultZipsOfStateNotFound);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(items(cursor_), before);
  // Other kinds of query do not touch the ZIP cursor.
  ASSERT_EQ(converter_->CitiesOfState("CA", &other), qvx::ResultOk);
  ASSERT_EQ(converter_->CityOfZipCode("90210", &text_), qvx::ResultOk);
  EXPECT_EQ(items(cursor_), before);
}

// A null input is reported as the invalid argument it stands for, while a null output pointer
// gives ResultUserError.
TEST_F(ConverterQueriesTest, NullArguments) {
  EXPECT_EQ(converter_->ZipCodesOfCity(nullptr, "CA", &cursor_), qvx::ResultInvalidCity);
  EXPECT_EQ(converter_->ZipCodesOfCity("Bayonne", nullptr, &cursor_), qvx::ResultInvalidState);
  EXPECT_EQ(converter_->ZipCodesOfState(nullptr, &cursor_), qvx::ResultInvalidState);
  EXPECT_EQ(converter_->CitiesOfState(nullptr, &cursor_), qvx::ResultInvalidState);
  EXPECT_EQ(converter_->CityOfZipCode(nullptr, &text_), qvx::ResultInvalidZip);
  EXPECT_EQ(converter_->StateOfZipCode(nullptr, &text_), qvx::ResultInvalidZip);
  EXPECT_EQ(converter_->StatesOfCity(nullptr, &cursor_), qvx::ResultInvalidCity);
  // Still null after all the refusals above, so none of them wrote an output.
  EXPECT_EQ(cursor_, nullptr);
  EXPECT_EQ(text_, nullptr);
  // The inputs from here on are good ones, so that the null output is the only possible reason for
  // the refusal.
  EXPECT_EQ(converter_->ZipCodesOfCity("Bayonne", "NJ", nullptr), qvx::ResultUserError);
  EXPECT_EQ(converter_->ZipCodesOfState("NJ", nullptr), qvx::ResultUserError);
  EXPECT_EQ(converter_->CitiesOfState("NJ", nullptr), qvx::ResultUserError);
  EXPECT_EQ(converter_->CityOfZipCode("07002", nullptr), qvx::ResultUserError);
  EXPECT_EQ(converter_->StateOfZipCode("07002", nullptr), qvx::ResultUserError);
  EXPECT_EQ(converter_->StatesOfCity("Bayonne", nullptr), qvx::ResultUserError);
  EXPECT_EQ(converter_->AllStates(nullptr), qvx::ResultUserError);
}

// A name too long to be turned into a key is an invalid city, unlike an unknown name of normal
// length, which is merely not found.
TEST_F(ConverterQueriesTest, CityTextsThatCannotBeKeys) {
  const std::string tooLong(300, 'A');
  EXPECT_EQ(converter_->ZipCodesOfCity(tooLong.c_str(), "CA", &cursor_), qvx::ResultInvalidCity);
  EXPECT_EQ(converter_->StatesOfCity(tooLong.c_str(), &cursor_), qvx::ResultInvalidCity);
  EXPECT_EQ(cursor_, nullptr);
}

// The directory and the date are fetched once and must keep their addresses through both
// successful and failed queries, so a caller may hold on to them.
TEST_F(ConverterQueriesTest, DirectoryAndDateStayPutAndHoldTheStoredDate) {
  qvx::StateNameDirectory* names = converter_->GetStateNames();
  const qvx::DataDate* date = converter_->GetDataDate();
  EXPECT_EQ(date->day, kSmallDate.day);
  EXPECT_EQ(date->month, kSmallDate.month);
  EXPECT_EQ(date->year, kSmallDate.year);
  ASSERT_EQ(converter_->AllStates(&cursor_), qvx::ResultOk);
  ASSERT_EQ(converter_->CityOfZipCode("90210", &text_), qvx::ResultOk);
  EXPECT_EQ(converter_->ZipCodesOfState("XX", &cursor_), qvx::ResultZipsOfStateNotFound);
  EXPECT_EQ(converter_->GetStateNames(), names);
  EXPECT_EQ(converter_->GetDataDate(), date);
  const char* code = nullptr;
  ASSERT_EQ(names->CodeOfName("new york", &code), 1);
  EXPECT_STREQ(code, "NY");
  const char* name = nullptr;
  // The names do not depend on the index contents: TX is known here although the index has no
  // records for it.
  ASSERT_EQ(names->NameOfCode("tX", &name), 1);
  EXPECT_STREQ(name, "TEXAS");
  // CodeOfName takes names only, so a code passed to it is not found.
  EXPECT_EQ(names->CodeOfName("NY", &code), 0);
}

// Each converter has its own ZIP cursor. The query on the second one runs before the first list is
// read, so shared results would show up as CA codes in it.
TEST_F(ConverterQueriesTest, ConvertersOfOneFileAreIndependent) {
  ConverterPtr second = openIndex(smallIndexPath());
  ASSERT_NE(second, nullptr);
  qvx::ResultCursor* mine = nullptr;
  qvx::ResultCursor* theirs = nullptr;
  ASSERT_EQ(converter_->ZipCodesOfState("NJ", &mine), qvx::ResultOk);
  ASSERT_EQ(second->ZipCodesOfState("CA", &theirs), qvx::ResultOk);
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(sorted(items(mine)), (Texts{"07001", "07002"}));
}

// Opening costs exactly one descriptor, and destroying the converter gives it back even when no
// query was ever made.
TEST(ConverterFileTest, DeletingAnUnusedConverterClosesItsFile) {
  ASSERT_FALSE(smallIndexPath().empty());
  const int before = openDescriptors();
  ConverterPtr converter = openIndex(smallIndexPath());
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(openDescriptors(), before + 1);
  converter.reset();
  EXPECT_EQ(openDescriptors(), before);
}

TEST(ConverterFileTest, AnswersStayTheSameOnceTheFileIsHeldInMemory) {
  // Tables larger than one window, so that lookups keep reading windows.
  std::vector<SourceRow> records = readBundledData();
  // The bundled data must hold at least 3000 rows, since resize would pad a shorter list with
  // empty ones.
  records.resize(3000);
  TempDir dir("held-in-memory");
  const std::string path = dir.file("part.qvx");
  ASSERT_EQ(buildIndex(records, path), qvx::CreateOk);
  // Taken before the converter opens the file, so that an equal count at the end means the file
  // was closed while the converter still lives.
  const int before = openDescriptors();
  ConverterPtr converter = openIndex(path);
  ASSERT_NE(converter, nullptr);
  std::vector<std::string> first;
  // Enough rounds to pass the point where the converter reads the file whole
  // and closes it.
  for (int round = 0; round < 3; ++round) {
    // Steps through rows 0, 97 and so on up to 2910, which makes 31 lookups per round and 93 in
    // all, spread over the whole table.
    for (std::size_t i = 0; i < records.size(); i += 97) {
      const char* city = nullptr;
      ASSERT_EQ(converter->CityOfZipCode(records[i].zip.c_str(), &city), qvx::ResultOk);
      // Stored as strings, because the next successful lookup replaces the text behind city. Entry
      // i / 97 belongs to row i, so later rounds compare with the answer of round 0.
      if (round == 0) first.emplace_back(city);
      EXPECT_EQ(first[i / 97], city) << records[i].zip << " in round " << round;
    }
  }
  EXPECT_EQ(openDescriptors(), before);  // the file is closed, its bytes in memory
  qvx::ResultCursor* cursor = nullptr;
  // A kind of query not used before the file was closed must work from memory too.
  ASSERT_EQ(
      converter->ZipCodesOfCity(records[5].city.c_str(), records[5].cityState.c_str(), &cursor),
      qvx::ResultOk);
  const Texts zips = items(cursor);
  // Only membership is checked, as the city may have other ZIP codes among the 3000 rows.
  EXPECT_NE(std::find(zips.begin(), zips.end(), records[5].zip), zips.end());
}

}  // namespace
}  // namespace qvx::testing
