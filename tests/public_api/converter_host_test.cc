// A host program's view: it includes only qvxconv.h and links only the
// shared library, builds a small index through OpenQVXIDXCreator and asks
// the converter every kind of question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Boston has two ZIP codes and Concord lies in two states, so the answers below show both the
// merging of repeated names and the separation by state. The rows are not in ZIP order.
const std::vector<SourceRow> kRows = {
    record("02108", "Boston", "MA"),     record("02109", "Boston", "MA"),
    record("03301", "Concord", "NH"),    record("01742", "Concord", "MA"),
    record("05401", "Burlington", "VT"),
};

TEST(ConverterHostTest, BuildsAnIndexAndQueriesIt) {
  const qvx::internal::testing::TempDir folder("host");
  const std::string path = folder.file("index.qvx");
  qvx::IndexCreator* creator = nullptr;
  ASSERT_EQ(OpenQVXIDXCreator(&creator), qvx::ResultOk);
  RecordSource rows(kRows);
  // Day, month, year: 2 January 2024, read back field by field below.
  const qvx::DataDate date = {2, 1, 2024};
  // The result is kept in a variable so that the creator is deleted before the assertion, which
  // would leave the function on failure.
  const std::int32_t built = creator->CreateIndex(&rows, &date, path.c_str(), nullptr, nullptr);
  delete creator;
  ASSERT_EQ(built, qvx::CreateOk);

  qvx::Converter* converter = nullptr;
  ASSERT_EQ(OpenQVXConverter(path.c_str(), &converter), qvx::ResultOk);
  qvx::ResultCursor* cursor = nullptr;
  const char* text = nullptr;

  ASSERT_EQ(converter->ZipCodesOfCity("boston", "ma", &cursor), qvx::ResultOk);
  // Each cursor is read to its end before the next lookup reuses the variable.
  EXPECT_EQ(sortedItems(cursor), (std::vector<std::string>{"02108", "02109"}));
  ASSERT_EQ(converter->ZipCodesOfState("MA", &cursor), qvx::ResultOk);
  EXPECT_EQ(sortedItems(cursor), (std::vector<std::string>{"01742", "02108", "02109"}));
  ASSERT_EQ(converter->CitiesOfState("MA", &cursor), qvx::ResultOk);
  // Names come back in capitals, and Boston once although two rows hold it.
  EXPECT_EQ(sortedItems(cursor), (std::vector<std::string>{"BOSTON", "CONCORD"}));
  ASSERT_EQ(converter->StatesOfCity("Concord", &cursor), qvx::ResultOk);
  EXPECT_EQ(sortedItems(cursor), (std::vector<std::string>{"MA", "NH"}));
  ASSERT_EQ(converter->AllStates(&cursor), qvx::ResultOk);
  EXPECT_EQ(sortedItems(cursor), (std::vector<std::string>{"MA", "NH", "VT"}));
  ASSERT_EQ(converter->CityOfZipCode("05401", &text), qvx::ResultOk);
  EXPECT_STREQ(text, "BURLINGTON");
  // A text of fewer than five digits is filled with leading zeros: "3301" finds 03301.
  ASSERT_EQ(converter->StateOfZipCode("3301", &text), qvx::ResultOk);
  EXPECT_STREQ(text, "NH");
  EXPECT_EQ(converter->CityOfZipCode("99999", &text), qvx::ResultCityOfZipNotFound);
  // "MAS" is refused as a state, not cut down to MA and answered.
  EXPECT_EQ(converter->ZipCodesOfState("MAS", &cursor), qvx::ResultInvalidState);

  // The date is read through the converter's pointer, so this must come before the delete at the
  // end.
  const qvx::DataDate* stored = converter->GetDataDate();
  EXPECT_EQ(stored->day, 2);
  EXPECT_EQ(stored->month, 1);
  EXPECT_EQ(stored->year, 2024);
  const char* name = nullptr;
  // Success is a plain 1 here, not one of the result codes.
  ASSERT_EQ(converter->GetStateNames()->NameOfCode("vt", &name), 1);
  EXPECT_STREQ(name, "VERMONT");

  delete converter;
}

TEST(ConverterHostTest, RefusedOpensLeaveTheVariableAlone) {
  // A marker address that is only compared, never followed. Starting from null could not show
  // whether a refused open had written a null.
  qvx::Converter* converter = reinterpret_cast<qvx::Converter*>(0x5EED);
  EXPECT_EQ(OpenQVXConverter("/nonexistent/index.qvx", &converter), qvx::ResultFileError);
  // A null path gets the same code as a file that does not exist.
  EXPECT_EQ(OpenQVXConverter(nullptr, &converter), qvx::ResultFileError);
  EXPECT_EQ(converter, reinterpret_cast<qvx::Converter*>(0x5EED));
}

}  // namespace
