// The progress a host sees of a whole index build, through OpenQVXIDXCreator
// and CreateIndex: every report (text and fraction) and the number of
// cancellation polls around each, in order. Hosts may key on this sequence
// (a progress bar, a cancel at a given step), so a change of the builder's
// inner workings must leave it as it is, report for report and poll for poll.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "five_rows.h"
#include "qvxconv.h"
#include "support/record_source.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

using testing::fiveRows;
using testing::RecordSource;
using testing::SourceRow;
using testing::TempDir;

// One report and the polls that follow it before the next report.
struct Event {
  std::string text;
  float fraction;
  std::uint32_t pollsAfter;
  bool operator==(const Event&) const = default;
};

// A host that both reports and polls, and writes down the order of the two.
class Recorder : public ProgressSink, public CancelFlag {
 public:
  int Report(const ProgressInfo* info, std::int32_t) override {
    const bool sameText = !events.empty() && events.back().text == info->text;
    if (sameText != (info->text == lastAddress)) ++addressesNotLikeTexts;
    lastAddress = info->text;
    events.push_back({info->text, info->fraction, 0});
    return 0;
  }
  std::int32_t IsCancelled() override {
    ++polls;
    (events.empty() ? pollsBeforeFirstReport : events.back().pollsAfter) += 1;
    return 0;
  }

  std::uint32_t pollsBeforeFirstReport = 0;
  std::uint32_t polls = 0;
  std::vector<Event> events;
  // Reports whose text had the previous report's address but not its text,
  // or its text at another address (qvxconv.h promises neither happens).
  std::uint32_t addressesNotLikeTexts = 0;

 private:
  const char* lastAddress = nullptr;
};

// A run of equal events, as the expected sequences below are written.
struct EventRun {
  const char* text;
  float fraction;
  std::uint32_t pollsAfter;
  std::uint32_t times;
};

std::vector<Event> expand(const std::vector<EventRun>& runs) {
  std::vector<Event> events;
  for (const EventRun& run : runs) {
    for (std::uint32_t i = 0; i < run.times; ++i) {
      events.push_back({run.text, run.fraction, run.pollsAfter});
    }
  }
  return events;
}

// The fraction of a whole percentage as the builder reports it.
float pct(std::uint32_t percent) { return static_cast<float>(percent * 0.01); }

// Builds an index of rows with a sink and a flag (either may be left out).
std::int32_t build(const std::vector<SourceRow>& rows, ProgressSink* sink, CancelFlag* cancel) {
  TempDir dir;
  IndexCreator* creator = nullptr;
  if (OpenQVXIDXCreator(&creator) != ResultOk) return -1;
  RecordSource source(rows);
  const DataDate date = {1, 7, 2005};
  const std::string path = dir.file("index.qvx");
  const std::int32_t result = creator->CreateIndex(&source, &date, path.c_str(), cancel, sink);
  delete creator;
  return result;
}

constexpr const char* kScanning = "Scanning data";
constexpr const char* kLoading = "Loading data";
constexpr const char* kCounting = "Counting number of data elements.";
constexpr const char* kStoringZips = "Storing zipcodes.";
constexpr const char* kStoringCities = "Storing city names.";
constexpr const char* kStoringStates = "Storing state names.";
constexpr const char* kLinkingStates = "Creating links in state table.";
constexpr const char* kSortingStates = "Sorting state names.";
constexpr const char* kLinkingCities = "Creating links in city table.";
constexpr const char* kSortingCities = "Sorting city names.";
constexpr const char* kLinkingZips = "Creating links in zipcodes table.";
constexpr const char* kSortingZips = "Sorting zipcodes names.";
constexpr const char* kStoring = "Storing.";

TEST(BuildProgress, FiveRecordsGiveTheirWholeSequence) {
  Recorder host;
  ASSERT_EQ(build(fiveRows(), &host, &host), CreateOk);
  EXPECT_EQ(host.pollsBeforeFirstReport, 1u);
  // n = 5 records, s = 3 states, c = 4 cities, k = 4 city keys.
  const std::vector<EventRun> expected = {
      // The passes: a poll after each record, fractions of the record count.
      {kScanning, 0.0f, 1, 1},
      {kScanning, 0.2f, 1, 1},
      {kScanning, 0.4f, 1, 1},
      {kScanning, 0.6f, 1, 1},
      {kScanning, 0.8f, 1, 1},
      {kScanning, 1.0f, 1, 1},
      {kLoading, 0.0f, 1, 1},
      {kLoading, 0.2f, 1, 1},
      {kLoading, 0.4f, 1, 1},
      {kLoading, 0.6f, 1, 1},
      {kLoading, 0.8f, 1, 1},
      {kLoading, 1.0f, 3, 1},
      // The table builder. Counting: 5n polls while the records are ranked,
      // n more while they are packed.
      {kCounting, pct(0), 1, 1},
      {kCounting, pct(25), 26, 1},
      {kCounting, pct(50), 1, 1},
      {kCounting, pct(75), 1, 1},
      {kCounting, pct(100), 7, 1},
      {kStoringZips, pct(0), 3, 1},
      {kStoringZips, pct(0), 1, 1},
      {kStoringZips, pct(10), 1, 1},
      {kStoringZips, pct(20), 1, 1},
      {kStoringZips, pct(30), 1, 1},
      {kStoringZips, pct(40), 1, 1},
      {kStoringZips, pct(50), 1, 1},
      {kStoringZips, pct(60), 1, 1},
      {kStoringZips, pct(70), 1, 1},
      {kStoringZips, pct(80), 1, 1},
      {kStoringZips, pct(90), 1, 1},
      // k polls after the first half, c after the second.
      {kStoringCities, pct(0), 1, 1},
      {kStoringCities, pct(25), 1, 1},
      {kStoringCities, pct(30), 1, 1},
      {kStoringCities, pct(35), 1, 1},
      {kStoringCities, pct(40), 1, 1},
      {kStoringCities, pct(45), 5, 1},
      {kStoringCities, pct(75), 1, 1},
      {kStoringCities, pct(80), 1, 1},
      {kStoringCities, pct(85), 1, 1},
      {kStoringCities, pct(90), 1, 1},
      {kStoringCities, pct(95), 6, 1},
      // s polls after the last report.
      {kStoringStates, pct(0), 1, 1},
      {kStoringStates, pct(50), 1, 1},
      {kStoringStates, pct(60), 1, 1},
      {kStoringStates, pct(70), 1, 1},
      {kStoringStates, pct(80), 1, 1},
      {kStoringStates, pct(90), 5, 1},
      // A poll per city key of each state: NJ 2, NY 1, PA 1.
      {kLinkingStates, pct(0), 2, 1},
      {kLinkingStates, pct(0), 1, 1},
      {kLinkingStates, pct(16), 1, 1},
      {kLinkingStates, pct(33), 3, 1},
      {kLinkingStates, pct(50), 1, 1},
      {kLinkingStates, pct(66), 1, 1},
      {kLinkingStates, pct(83), 1, 1},
      {kSortingStates, pct(0), 1, 1},
      {kLinkingCities, pct(0), 2, 1},
      {kLinkingCities, pct(0), 1, 1},
      {kLinkingCities, pct(12), 1, 1},
      {kLinkingCities, pct(25), 1, 1},
      {kLinkingCities, pct(37), 1, 1},
      {kLinkingCities, pct(50), 1, 1},
      {kLinkingCities, pct(62), 1, 1},
      {kLinkingCities, pct(75), 1, 1},
      {kLinkingCities, pct(87), 1, 1},
      {kSortingCities, pct(0), 1, 1},
      // The first half polls before each report, the second after.
      {kLinkingZips, pct(0), 2, 1},
      {kLinkingZips, pct(0), 1, 1},
      {kLinkingZips, pct(10), 1, 1},
      {kLinkingZips, pct(20), 1, 1},
      {kLinkingZips, pct(30), 1, 1},
      {kLinkingZips, pct(40), 0, 1},
      {kLinkingZips, pct(50), 1, 1},
      {kLinkingZips, pct(60), 1, 1},
      {kLinkingZips, pct(70), 1, 1},
      {kLinkingZips, pct(80), 1, 1},
      {kLinkingZips, pct(90), 2, 1},
      {kSortingZips, pct(0), 1, 1},
      {kStoring, pct(0), 0, 1},
      {kStoring, pct(12), 1, 1},
      {kStoring, pct(25), 1, 1},
      {kStoring, pct(37), 1, 1},
      {kStoring, pct(50), 1, 1},
      {kStoring, pct(62), 1, 1},
      {kStoring, pct(75), 1, 1},
      {kStoring, pct(87), 1, 1},
      {kStoring, pct(100), 1, 1},
  };
  EXPECT_EQ(host.events, expand(expected));
  EXPECT_EQ(host.addressesNotLikeTexts, 0u);
}

// A sink without a flag sees the same reports, a flag without a sink the
// same polls.
TEST(BuildProgress, ReportsAndPollsDoNotDependOnEachOther) {
  Recorder both;
  ASSERT_EQ(build(fiveRows(), &both, &both), CreateOk);
  Recorder sinkOnly, flagOnly;
  ASSERT_EQ(build(fiveRows(), &sinkOnly, nullptr), CreateOk);
  ASSERT_EQ(build(fiveRows(), nullptr, &flagOnly), CreateOk);
  ASSERT_EQ(sinkOnly.events.size(), both.events.size());
  for (std::size_t i = 0; i < both.events.size(); ++i) {
    EXPECT_EQ(sinkOnly.events[i].text, both.events[i].text) << i;
    EXPECT_EQ(sinkOnly.events[i].fraction, both.events[i].fraction) << i;
  }
  EXPECT_EQ(sinkOnly.polls, 0u);
  EXPECT_EQ(flagOnly.polls, both.polls);
}

// Per message of a build of the pinned 2018 data: how many reports, how many
// polls follow them, and the first and last fraction.
struct MessageSummary {
  std::string text;
  std::uint32_t reports;
  std::uint32_t polls;
  float firstFraction;
  float lastFraction;
  bool operator==(const MessageSummary&) const = default;
};

void PrintTo(const MessageSummary& s, std::ostream* out) {
  *out << "{\"" << s.text << "\", " << s.reports << ", " << s.polls << ", " << s.firstFraction
       << ", " << s.lastFraction << "}";
}

std::vector<MessageSummary> summarise(const std::vector<Event>& events) {
  std::vector<MessageSummary> out;
  for (const Event& e : events) {
    if (out.empty() || out.back().text != e.text) {
      out.push_back({e.text, 0, 0, e.fraction, e.fraction});
    }
    MessageSummary& s = out.back();
    ++s.reports;
    s.polls += e.pollsAfter;
    s.lastFraction = e.fraction;
  }
  return out;
}

// FNV-1a over every event: text, the fraction's bits and the polls after it.
std::uint64_t digest(const std::vector<Event>& events) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](const void* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      hash = (hash ^ static_cast<const std::uint8_t*>(data)[i]) * 1099511628211ull;
    }
  };
  for (const Event& e : events) {
    add(e.text.c_str(), e.text.size() + 1);
    add(&e.fraction, sizeof e.fraction);
    add(&e.pollsAfter, sizeof e.pollsAfter);
  }
  return hash;
}

TEST(BuildProgress, PinnedDataGivesItsSequence) {
  const std::vector<SourceRow> rows = testing::readPinnedData();
  ASSERT_EQ(rows.size(), 42555u);
  Recorder host;
  ASSERT_EQ(build(rows, &host, &host), CreateOk);
  EXPECT_EQ(host.pollsBeforeFirstReport, 1u);
  // n = 42555 records, s = 62 states, c = 29965 cities, k = 29965 city keys.
  // Reports and polls as functions of these, for a reader checking them.
  const std::vector<MessageSummary> expected = {
      {kScanning, 42556, 42556, 0.0f, 1.0f},             // n + 1, n + 1
      {kLoading, 42556, 42558, 0.0f, 1.0f},              // n + 1, n + 3
      {kCounting, 5, 255336, pct(0), pct(100)},          // 5, 6n + 6
      {kStoringZips, 85111, 85113, pct(0), pct(99)},     // 2n + 1, 2n + 3
      {kStoringCities, 85111, 145042, pct(0), pct(99)},  // 2n + 1, 2n + k + c + 2
      {kStoringStates, 42556, 42619, pct(0), pct(99)},   // n + 1, n + s + 2
      {kLinkingStates, 125, 30030, pct(0), pct(99)},     // 2s + 1, s + k + 3
      {kSortingStates, 1, 1, pct(0), pct(0)},
      {kLinkingCities, 59931, 59932, pct(0), pct(99)},  // 2c + 1, 2c + 2
      {kSortingCities, 1, 1, pct(0), pct(0)},
      {kLinkingZips, 85111, 85112, pct(0), pct(99)},  // 2n + 1, 2n + 2
      {kSortingZips, 1, 1, pct(0), pct(0)},
      {kStoring, 9, 8, pct(0), pct(100)},
  };
  EXPECT_EQ(summarise(host.events), expected);
  EXPECT_EQ(host.addressesNotLikeTexts, 0u);
  EXPECT_EQ(host.polls, 788310u);
  // Every event in order, through the digest.
  EXPECT_EQ(digest(host.events), 15024374156875977263ull);
}

}  // namespace
}  // namespace qvx::internal
