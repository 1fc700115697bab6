// The converter through every failure point of its stream: Open, and each
// query kind from a converter that has already answered another question
// (so the query must read a window it does not hold). A failed operation
// gives ResultFileError, a short read a format code (or, if the converter
// reads again, the right answer); whatever a failure leaves in a cursor can
// be walked; the converter answers correctly once the stream works again;
// nothing leaks and no stream stays open.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "boundary/converter.h"
#include "fault_fixture.h"
#include "faulty_stream.h"

namespace qvx::internal::fault {
namespace {

using Answer = std::vector<std::string>;

struct Outcome {
  std::int32_t rc;
  Answer answer;
};

// One query kind: the question it asks, and the one it asks first so that
// the question needs other windows. cursor is where it leaves the cursor it
// handed out (null for the text queries).
struct QueryCase {
  const char* name;
  std::function<Outcome(qvx::Converter&, const SourceRecord&, qvx::ResultCursor*& cursor)> ask;
};

// Every item the cursor hands out, in its order.
Answer walkAll(qvx::ResultCursor* cursor) {
  qvx::fuzz::TextList items;
  qvx::fuzz::walkCursor(cursor, 258, items);
  Answer answer;
  for (std::size_t i = 0; i < items.size(); ++i) answer.emplace_back(items[i]);
  return answer;
}

Outcome walked(std::int32_t rc, qvx::ResultCursor* out, qvx::ResultCursor*& cursor) {
  if (rc != qvx::ResultOk) return {rc, {}};
  cursor = out;
  return {rc, walkAll(out)};
}

Outcome text(std::int32_t rc, const char* out) {
  if (rc != qvx::ResultOk) return {rc, {}};
  return {rc, {out}};
}

const QueryCase kQueries[] = {
    {"ZipCodesOfCity",
     [](qvx::Converter& c, const SourceRecord& r, qvx::ResultCursor*& cursor) {
       qvx::ResultCursor* out = nullptr;
       const std::int32_t rc = c.ZipCodesOfCity(r.city.c_str(), r.cityState.c_str(), &out);
       return walked(rc, out, cursor);
     }},
    {"ZipCodesOfState",
     [](qvx::Converter& c, const SourceRecord& r, qvx::ResultCursor*& cursor) {
       qvx::ResultCursor* out = nullptr;
       const std::int32_t rc = c.ZipCodesOfState(r.cityState.c_str(), &out);
       return walked(rc, out, cursor);
     }},
    {"CitiesOfState",
     [](qvx::Converter& c, const SourceRecord& r, qvx::ResultCursor*& cursor) {
       qvx::ResultCursor* out = nullptr;
       const std::int32_t rc = c.CitiesOfState(r.cityState.c_str(), &out);
       return walked(rc, out, cursor);
     }},
    {"CityOfZipCode",
     [](qvx::Converter& c, const SourceRecord& r, qvx::ResultCursor*&) {
       const char* out = nullptr;
       const std::int32_t rc = c.CityOfZipCode(r.zip5.c_str(), &out);
       return text(rc, out);
     }},
    {"StateOfZipCode",
     [](qvx::Converter& c, const SourceRecord& r, qvx::ResultCursor*&) {
       const char* out = nullptr;
       const std::int32_t rc = c.StateOfZipCode(r.zip5.c_str(), &out);
       return text(rc, out);
     }},
    {"StatesOfCity",
     [](qvx::Converter& c, const SourceRecord& r, qvx::ResultCursor*& cursor) {
       qvx::ResultCursor* out = nullptr;
       const std::int32_t rc = c.StatesOfCity(r.city.c_str(), &out);
       return walked(rc, out, cursor);
     }},
    {"AllStates",
     [](qvx::Converter& c, const SourceRecord&, qvx::ResultCursor*& cursor) {
       qvx::ResultCursor* out = nullptr;
       const std::int32_t rc = c.AllStates(&out);
       return walked(rc, out, cursor);
     }},
};

class ConverterFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    records_ = bundledSlice(40);
    path_ = directory_.path() + "/queries.idx";
    ASSERT_EQ(buildIndex(records_, path_), qvx::CreateOk);
    // Two records far apart in every table: the first answers the warm-up
    // question, the second the one that meets the failure.
    warm_ = records_.front();
    asked_ = records_[records_.size() * 2 / 3];
    ASSERT_NE(warm_.cityState, asked_.cityState);
  }

  qvx::fuzz::ScratchDirectory directory_;
  std::vector<SourceRecord> records_;
  SourceRecord warm_;
  SourceRecord asked_;
  std::string path_;
  FaultPlan plan_;
  FaultyOpener opener_{plan_};
};

TEST_F(ConverterFaults, OpenThroughEveryFailurePoint) {
  std::uint64_t total = 0;
  for (const FaultKind kind : {FaultKind::Raise, FaultKind::ShortRead}) {
    std::uint64_t points;
    {
      Converter conv(opener_);
      plan_.countOnly(kind);
      ASSERT_EQ(conv.open(path_.c_str()), qvx::ResultOk);
      points = plan_.operations();
    }
    ASSERT_GT(points, 0u);
    for (std::uint64_t at = 1; at <= points; ++at) {
      {
        Converter conv(opener_);
        plan_.failAt(at, kind);
        const std::int32_t rc = conv.open(path_.c_str());
        ASSERT_TRUE(plan_.fired()) << plan_.describe();
        plan_.countOnly();
        if (kind == FaultKind::Raise) {
          EXPECT_EQ(rc, qvx::ResultFileError) << plan_.describe();
        } else if (rc == qvx::ResultOk) {
          // A converter that read again must answer as if nothing happened.
          const char* city = nullptr;
          EXPECT_EQ(conv.CityOfZipCode(asked_.zip5.c_str(), &city), qvx::ResultOk);
        } else {
          EXPECT_TRUE(rc == qvx::ResultFormatError || rc == qvx::ResultHeaderTruncated)
              << plan_.describe() << " gave " << rc;
        }
        if (rc != qvx::ResultOk) {
          qvx::ResultCursor* out = nullptr;
          EXPECT_LT(conv.AllStates(&out), 0) << "a converter whose Open failed answered";
        }
      }
      EXPECT_EQ(opener_.liveStreams(), 0) << plan_.describe();
    }
    total += points;
  }
  std::printf("Open: %llu failure points\n", static_cast<unsigned long long>(total));
}

TEST_F(ConverterFaults, EveryQueryThroughEveryFailurePoint) {
  std::uint64_t total = 0;
  for (const QueryCase& query : kQueries) {
    SCOPED_TRACE(query.name);
    for (const FaultKind kind : {FaultKind::Raise, FaultKind::ShortRead}) {
      Outcome clean;
      std::uint64_t points;
      {
        Converter conv(opener_);
        plan_.countOnly();
        ASSERT_EQ(conv.open(path_.c_str()), qvx::ResultOk);
        qvx::ResultCursor* cursor = nullptr;
        ASSERT_EQ(query.ask(conv, warm_, cursor).rc, qvx::ResultOk);
        plan_.countOnly(kind);
        clean = query.ask(conv, asked_, cursor);
        points = plan_.operations();
        ASSERT_EQ(clean.rc, qvx::ResultOk);
      }
      for (std::uint64_t at = 1; at <= points; ++at) {
        {
          Converter conv(opener_);
          plan_.countOnly();
          ASSERT_EQ(conv.open(path_.c_str()), qvx::ResultOk);
          qvx::ResultCursor* cursor = nullptr;
          ASSERT_EQ(query.ask(conv, warm_, cursor).rc, qvx::ResultOk);
          plan_.failAt(at, kind);
          const Outcome failed = query.ask(conv, asked_, cursor);
          ASSERT_TRUE(plan_.fired()) << plan_.describe();
          plan_.countOnly();
          if (kind == FaultKind::Raise) {
            EXPECT_EQ(failed.rc, qvx::ResultFileError) << plan_.describe();
          } else if (failed.rc == qvx::ResultOk) {
            EXPECT_EQ(failed.answer, clean.answer) << plan_.describe();
          } else {
            EXPECT_EQ(failed.rc, qvx::ResultFormatError) << plan_.describe();
          }
          // Whatever the failure left in the cursor is safe to walk.
          if (cursor != nullptr) walkAll(cursor);
          // The stream works again: so does the converter.
          const Outcome again = query.ask(conv, asked_, cursor);
          EXPECT_EQ(again.rc, qvx::ResultOk) << "after " << plan_.describe();
          EXPECT_EQ(again.answer, clean.answer) << "after " << plan_.describe();
        }
        EXPECT_EQ(opener_.liveStreams(), 0) << plan_.describe();
      }
      total += points;
    }
  }
  std::printf("queries: %llu failure points\n", static_cast<unsigned long long>(total));
}

}  // namespace
}  // namespace qvx::internal::fault
