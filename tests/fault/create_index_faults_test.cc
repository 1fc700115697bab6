// CreateIndex through every failure point of its streams, opens and final
// replace: each run ends with the creator's failure code, frees everything,
// closes every stream, leaves no file of its own in the directory and leaves
// what was at the path before exactly as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "boundary/index_creator.h"
#include "fault_fixture.h"
#include "faulty_stream.h"

namespace qvx::internal::fault {
namespace {

using Bytes = std::vector<std::uint8_t>;

class CreateIndexFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    records_ = bundledSlice(2000);
    path_ = directory_.path() + "/index.idx";
    // An earlier index of other records: what a failed run must leave.
    const std::string earlierPath = directory_.path() + "/earlier.idx";
    ASSERT_EQ(buildIndex(bundledSlice(5000), earlierPath), qvx::CreateOk);
    earlier_ = qvx::fuzz::readWholeFile(earlierPath);
    directory_.clear();
  }

  std::int32_t run() {
    IndexCreator creator(opener_);
    qvx::fuzz::VectorSource source(records_);
    const qvx::DataDate date{9, 10, 2023};
    return creator.CreateIndex(&source, &date, path_.c_str(), nullptr, nullptr);
  }

  qvx::fuzz::ScratchDirectory directory_;
  std::vector<SourceRecord> records_;
  std::string path_;
  Bytes earlier_;
  FaultPlan plan_;
  FaultyOpener opener_{plan_};
};

TEST_F(CreateIndexFaults, EveryFailurePointKeepsTheEarlierFile) {
  plan_.countOnly();
  ASSERT_EQ(run(), qvx::CreateOk);
  const Bytes built = qvx::fuzz::readWholeFile(path_);
  std::uint64_t total = 0;

  for (const FaultKind kind : {FaultKind::Raise, FaultKind::ShortRead}) {
    directory_.clear();
    plan_.countOnly(kind);
    ASSERT_EQ(run(), qvx::CreateOk);
    const std::uint64_t points = plan_.operations();
    ASSERT_EQ(qvx::fuzz::readWholeFile(path_), built) << "two clean runs differ";
    if (kind == FaultKind::Raise) {
      ASSERT_GT(points, 0u);
    }

    for (std::uint64_t at = 1; at <= points; ++at) {
      // Every other run finds an earlier file at the path.
      directory_.clear();
      const bool hadEarlier = at % 2 == 1;
      if (hadEarlier) qvx::fuzz::writeWholeFile(path_, earlier_);
      plan_.failAt(at, kind);
      const std::int32_t rc = run();
      ASSERT_TRUE(plan_.fired()) << plan_.describe();
      EXPECT_EQ(opener_.liveStreams(), 0) << plan_.describe();

      if (rc == qvx::CreateOk) {
        // A failure may pass unnoticed only where it changed nothing: a short
        // read the creator read again, or the close of a stream that only
        // read. The file is then the one a clean run writes.
        const bool harmless = kind == FaultKind::ShortRead ||
                              (plan_.firedOp() == OpKind::Close && !plan_.firedInWriteMode());
        EXPECT_TRUE(harmless) << "result 0 despite " << plan_.describe();
        EXPECT_EQ(qvx::fuzz::readWholeFile(path_), built) << plan_.describe();
        EXPECT_EQ(directory_.entries(), std::vector<std::string>{"index.idx"}) << plan_.describe();
        continue;
      }
      if (kind == FaultKind::Raise) {
        EXPECT_EQ(rc, qvx::CreateFileError) << plan_.describe();
      } else {
        EXPECT_TRUE(rc == qvx::CreateFailed || rc == qvx::CreateFileError)
            << plan_.describe() << " gave " << rc;
      }
      if (hadEarlier) {
        EXPECT_EQ(directory_.entries(), std::vector<std::string>{"index.idx"}) << plan_.describe();
        EXPECT_EQ(qvx::fuzz::readWholeFile(path_), earlier_) << plan_.describe();
      } else {
        EXPECT_TRUE(directory_.entries().empty()) << plan_.describe();
      }
    }
    std::printf("CreateIndex: %llu %s points\n", static_cast<unsigned long long>(points),
                kind == FaultKind::Raise ? "failure" : "short-read");
    total += points;
  }
  std::printf("CreateIndex: %llu points in all\n", static_cast<unsigned long long>(total));
}

}  // namespace
}  // namespace qvx::internal::fault
