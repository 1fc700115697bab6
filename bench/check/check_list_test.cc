// A small run of the check benchmark's list through the address checker: the
// generator's faults and the judge agree with the checker on every row, and
// no row gets a wrong verdict or a wrong correction.
#include "check_list.h"

#include <gtest/gtest.h>
#include <qvxconv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/check/address_checker.h"
#include "host/input/table_reader.h"

namespace qvx::bench {
namespace {

TEST(CheckList, CheckerAnswersMatchTheFaults) {
  const std::vector<ZipRecord> records = ReadZipCsv(QVX_DATA_DIR "/us-zipcodes.csv");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qvx-check-list-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string listPath = (dir / "list.csv").string();
  std::vector<RowTruth> truths;
  {
    std::ofstream out(listPath);
    truths = WriteCheckList(records, 20000, 42, out);
  }
  // The same seed gives the same list.
  std::ostringstream again;
  const std::vector<RowTruth> truthsAgain = WriteCheckList(records, 20000, 42, again);
  {
    std::ifstream in(listPath);
    std::stringstream first;
    first << in.rdbuf();
    EXPECT_EQ(first.str(), again.str());
  }

  qvx::Converter* raw = nullptr;
  ASSERT_EQ(OpenQVXConverter(QVX_DEFAULT_INDEX, &raw), qvx::ResultOk);
  std::unique_ptr<qvx::Converter> converter(raw);
  qvxhost::AddressChecker checker(*converter);

  std::string error;
  auto reader = qvxhost::TableReader::open(listPath, &error);
  ASSERT_NE(reader, nullptr) << error;
  qvxhost::TableRow row;
  ASSERT_TRUE(reader->next(row));  // the header
  int counts[kFaultKinds][3] = {};
  for (std::size_t i = 0; reader->next(row); ++i) {
    ASSERT_LT(i, truths.size());
    ASSERT_EQ(row.size(), 5u);
    const qvxhost::CheckResult result = checker.check(row[1], row[2], row[3]);
    const RowAnswer answer{qvxhost::verdictName(result.verdict), result.reason, result.cityExpected,
                           result.stateExpected, result.suggestion};
    const Judgement judgement = JudgeRow(truths[i], records[truths[i].record], answer);
    ++counts[static_cast<int>(truths[i].fault)][static_cast<int>(judgement)];
    EXPECT_NE(judgement, Judgement::kWrong)
        << "line " << row.line() << ": " << row[1] << "," << row[2] << "," << row[3] << " ("
        << FaultName(truths[i].fault) << ") gave " << answer.status << ": " << result.reason
        << " / " << result.cityExpected << ", " << result.stateExpected;
  }
  EXPECT_TRUE(reader->error().empty()) << reader->error();
  std::filesystem::remove_all(dir);

  for (int fault = 0; fault < kFaultKinds; ++fault) {
    SCOPED_TRACE(FaultName(static_cast<Fault>(fault)));
    EXPECT_GT(counts[fault][0], 0);  // every fault occurs and is caught
  }
  // Most misspellings are fixed, not just declined.
  const int misspelled = static_cast<int>(Fault::kMisspelled);
  EXPECT_GT(counts[misspelled][0], 4 * counts[misspelled][1]);
}

}  // namespace
}  // namespace qvx::bench
