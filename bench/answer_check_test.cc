// The three backends of the benchmark must give the same answers, or the
// timings compare different work. This runs the benchmark's own check on a
// slice of the bundled data.
#include "answer_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "workload.h"
#include "zip_records.h"

namespace qvx::bench {
namespace {

constexpr std::size_t kSliceRecords = 2000;
constexpr std::size_t kQuestions = 2000;

class AnswerCheckTest : public testing::TestWithParam<QueryKind> {
 protected:
  static void SetUpTestSuite() {
    records_ = new std::vector<ZipRecord>(
        SliceRecords(ReadZipCsv(QVX_DATA_DIR "/us-zipcodes.csv"), kSliceRecords));
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards. dir_
    // is set only once that has succeeded, which keeps the teardown from removing a directory that
    // was never made.
    std::string pattern = testing::TempDir() + "qvx-answer-check-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new std::string(pattern);
    BuildLibraryIndex(*records_, *dir_ + "/slice.qvx");
    BuildSqliteDatabase(*records_, *dir_ + "/slice.sqlite");
    memory_ = MakeMemoryBackend(*records_).release();
    qvx_ = OpenLibraryBackend(*dir_ + "/slice.qvx").release();
    sqlite_ = OpenSqliteBackend(*dir_ + "/slice.sqlite").release();
  }

  // The backends go before the directory with their files. After a set-up cut short some pointers
  // are still null: delete ignores those, but dir_ is dereferenced and so needs its test.
  static void TearDownTestSuite() {
    delete memory_;
    delete qvx_;
    delete sqlite_;
    if (dir_ != nullptr) std::filesystem::remove_all(*dir_);
    delete dir_;
    delete records_;
  }

  // sqlite_ is the last pointer to be set, so it stands for the whole set-up: had an earlier step
  // failed, it would still be null and the test would stop here.
  void SetUp() override { ASSERT_NE(sqlite_, nullptr) << "the backends were not set up"; }

  // Static because GoogleTest makes a new fixture object for each test, while the data and
  // backends are built once and shared by the tests of all query kinds.
  static std::vector<ZipRecord>* records_;
  static std::string* dir_;
  static Backend* memory_;
  static Backend* qvx_;
  static Backend* sqlite_;
};

std::vector<ZipRecord>* AnswerCheckTest::records_ = nullptr;
std::string* AnswerCheckTest::dir_ = nullptr;
Backend* AnswerCheckTest::memory_ = nullptr;
Backend* AnswerCheckTest::qvx_ = nullptr;
Backend* AnswerCheckTest::sqlite_ = nullptr;

TEST_P(AnswerCheckTest, BackendsGiveTheSameAnswers) {
  const Workload workload = MakeWorkload(GetParam(), *records_, kQuestions);
  const CheckResult check = CompareAnswers(workload, {memory_, qvx_, sqlite_}, 10);
  EXPECT_EQ(check.mismatches, 0u) << testing::PrintToString(check.examples);
  // With no questions there would be no mismatches either, and the check above would pass without
  // comparing anything.
  EXPECT_GT(check.distinctQuestions, 0u);

  // The misses of the workload are misses for every backend, and only they.
  std::size_t misses = 0;
  // Goes through repeated questions too, unlike CompareAnswers, since the count of misses below is
  // over the whole workload. Asking memory_ is enough: with no mismatches, the others have the
  // same found flag.
  for (std::size_t i = 0; i < workload.questions.size(); ++i) {
    const bool found = AnswerOf(*memory_, workload.kind, workload.questions[i]).found;
    EXPECT_NE(found, workload.isMiss[i])
        << workload.questions[i].first << " / " << workload.questions[i].second;
    misses += workload.isMiss[i];
  }
  // For a kind with misses, 2000 questions must hold exactly 200 of them.
  EXPECT_EQ(misses, KindHasMisses(GetParam()) ? kQuestions / 10 : 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, AnswerCheckTest, testing::ValuesIn(kAllKinds),
                         [](const testing::TestParamInfo<QueryKind>& info) {
                           // Becomes part of the test's name, so it must be unique for each kind
                           // and hold only characters that GoogleTest accepts there.
                           return std::string(KindId(info.param));
                         });

// A backend that loses the last item of every answer with several items: the
// check must see it.
class LossyBackend : public Backend {
 public:
  explicit LossyBackend(Backend& inner) : inner_(inner) {}
  const char* Name() const override { return "lossy"; }
  bool Ask(QueryKind kind, const Question& question, ItemSink& sink) override {
    std::vector<std::string> items;
    // Collects into a list of its own first, because an item already handed to the caller's sink
    // could not be taken back.
    ItemSink collect(&items);
    const bool found = inner_.Ask(kind, question, collect);
    // A single item is kept, so found never goes with an emptied list. The loss therefore shows in
    // the comparison of items, not in the test for consistency.
    if (items.size() > 1) items.pop_back();
    for (const std::string& item : items) sink.Text(item.c_str());
    return found;
  }

 private:
  // Not owned: the wrapped backend must outlive this one.
  Backend& inner_;
};

TEST(AnswerCheckHarness, SeesALostItem) {
  const std::vector<ZipRecord> records = {
      {"10001", "New York", "NY", "NY"},
      {"10002", "New York", "NY", "NY"},
      {"12345", "Schenectady", "NY", "NY"},
  };
  std::unique_ptr<Backend> memory = MakeMemoryBackend(records);
  LossyBackend lossy(*memory);
  // The control: a backend compared with itself must show no mismatch, so the one counted below
  // comes from the lost item.
  const CheckResult sameAnswers = CompareAnswers(MakeWorkload(QueryKind::kZipsOfState, records, 10),
                                                 {memory.get(), memory.get()});
  EXPECT_EQ(sameAnswers.mismatches, 0u);
  const CheckResult lost =
      CompareAnswers(MakeWorkload(QueryKind::kZipsOfState, records, 10), {memory.get(), &lossy});
  // All three records are in NY, so its answer shrinks from three items to two. Repeats of the
  // question are skipped, which leaves one mismatch however often the workload asks it.
  EXPECT_EQ(lost.mismatches, 1u);
  ASSERT_EQ(lost.examples.size(), 1u);
  EXPECT_NE(lost.examples[0].find("lossy gives 2 items"), std::string::npos) << lost.examples[0];
}

}  // namespace
}  // namespace qvx::bench
