// TableBuilder::build: the fixed sequence of progress reports and
// cancellation polls that a host sees of the table builder, as one table,
// and the runner that walks it and does each step of work at its point.
//
// Hosts key on this sequence (a progress bar, a cancel at a given step), so
// it stays as it is whatever way the work is done: some messages name work
// that happens elsewhere or not at all (city keys, city records, ZIP records
// and ZipsByCity are made as they are written; the state, city and ZIP
// records come out in their stored orders, so nothing is sorted) and some
// polls stand where a loop over the records once polled.
#include "builder/progress.h"
#include "builder/table_builder.h"

namespace qvx::internal {
namespace {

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

}  // namespace

// What a number of reports or polls is counted in: one, or the n records,
// s states, c cities or k city keys that rankRecords found, or, for each
// state of a step over the states, its own city keys.
enum class TableBuilder::Size : std::uint8_t {
  kOne,
  kRecords,
  kStates,
  kCities,
  kCityKeys,
  kCityKeysOfState
};

// times polls for each unit of per: {} is none, {1} one, {5, Size::kRecords}
// five for each record.
struct TableBuilder::Polls {
  std::uint32_t times = 0;
  Size per = Size::kOne;
};

// One step of the sequence: its work, if any, then for each i from 0 to
// size(over) - 1: the polls before, a report of message at base + span * i /
// size(over) percent, the polls after. A step without a message only polls,
// as many times as before says.
struct TableBuilder::Step {
  void (TableBuilder::*work)();
  const char* message;
  std::uint32_t base;
  std::uint32_t span;
  Size over;
  Polls before;
  Polls after;
};

// clang-format off
const TableBuilder::Step TableBuilder::kSequence[] = {
  // work                                 message          base span over            before                          after
  {nullptr,                               kCounting,          0,  0, Size::kOne,     {3},                {}},
  {&TableBuilder::rankRecords,            kCounting,         25,  0, Size::kOne,     {1},                          {5, Size::kRecords}},
  {nullptr,                               kCounting,         50,  0, Size::kOne,     {1},                          {}},
  {nullptr,                               kCounting,         75,  0, Size::kOne,     {1},                          {}},
  {nullptr,                               kCounting,        100,  0, Size::kOne,     {1},                          {1}},
  {&TableBuilder::packRecords,            nullptr,            0,  0, Size::kOne,     {1, Size::kRecords},            {}},
  {nullptr,                               kStoringZips,       0,  0, Size::kOne,     {1},                          {2}},
  {&TableBuilder::storeZipsByState,       kStoringZips,       0, 50, Size::kRecords, {1},                          {}},
  {&TableBuilder::sortByKeyAgain,         kStoringZips,      50, 50, Size::kRecords, {1},                          {}},
  {nullptr,                               kStoringCities,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                               kStoringCities,    25, 25, Size::kRecords, {},                          {1}},
  {nullptr,                               nullptr,            0,  0, Size::kOne,     {1, Size::kCityKeys},           {}},
  {nullptr,                               kStoringCities,    75, 25, Size::kRecords, {},                          {1}},
  {nullptr,                               nullptr,            0,  0, Size::kOne,     {1, Size::kCities},             {}},
  {nullptr,                               kStoringStates,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                               kStoringStates,    50, 50, Size::kRecords, {},                          {1}},
  {&TableBuilder::storeStates,            nullptr,            0,  0, Size::kOne,     {1, Size::kStates},             {}},
  {&TableBuilder::linkStates,             kLinkingStates,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                               kLinkingStates,     0, 50, Size::kStates,  {1},                          {}},
  {nullptr,                               nullptr,            0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                               kLinkingStates,    50, 50, Size::kStates,  {1, Size::kCityKeysOfState},    {}},
  {nullptr,                               kSortingStates,     0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                               kLinkingCities,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                               kLinkingCities,     0, 50, Size::kCities,  {1},                          {}},
  {nullptr,                               kLinkingCities,    50, 50, Size::kCities,  {1},                          {}},
  {nullptr,                               kSortingCities,     0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                               kLinkingZips,       0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                               kLinkingZips,       0, 50, Size::kRecords, {1},                          {}},
  {nullptr,                               kLinkingZips,      50, 50, Size::kRecords, {},                          {1}},
  {nullptr,                               kSortingZips,       0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                               kStoring,           0,  0, Size::kOne,     {1},                          {}},
  {&TableBuilder::writeZipDirectory,      kStoring,          12,  0, Size::kOne,     {},                          {1}},
  {&TableBuilder::writeCityKeyDirectory,  kStoring,          25,  0, Size::kOne,     {},                          {1}},
  {&TableBuilder::writeZipTable,          kStoring,          37,  0, Size::kOne,     {},                          {1}},
  {&TableBuilder::writeCityTable,         kStoring,          50,  0, Size::kOne,     {},                          {1}},
  {&TableBuilder::writeStateTable,        kStoring,          62,  0, Size::kOne,     {},                          {1}},
  {&TableBuilder::writeZipsByCity,        kStoring,          75,  0, Size::kOne,     {},                          {1}},
  {&TableBuilder::writeZipsByState,       kStoring,          87,  0, Size::kOne,     {},                          {1}},
  {&TableBuilder::writeCityKeyTable,      kStoring,         100,  0, Size::kOne,     {},                          {1}},
};
// clang-format on

int TableBuilder::build(Stream& stream, IndexHeader& header, CancelFlag* cancel,
                        ProgressSink* progress) {
  stream_ = &stream;
  header_ = &header;
  cancel_ = cancel;
  progress_ = progress;
  shared_ = progress != nullptr ? &SharedProgress::instance() : nullptr;
  freeBuffers();
  for (const Step& step : kSequence) {
    if (!walk(step)) return 0;
  }
  return 1;
}

bool TableBuilder::walk(const Step& step) {
  if (step.work != nullptr) (this->*step.work)();
  if (step.message == nullptr) return polled(pollCount(step.before, 0));
  if (progress_ == nullptr && cancel_ == nullptr) return true;
  const std::uint32_t total = sizeOf(step.over, 0);
  const bool countsPerItem =
      step.before.per == Size::kCityKeysOfState || step.after.per == Size::kCityKeysOfState;
  std::uint32_t before = pollCount(step.before, 0);
  const std::uint32_t after = pollCount(step.after, 0);
  for (std::uint32_t i = 0; i < total; ++i) {
    if (countsPerItem) before = pollCount(step.before, i);
    if (!polled(before)) return false;
    if (shared_ != nullptr)
      shared_->report(progress_, step.message, step.base + step.span * i / total);
    if (!polled(after)) return false;
  }
  return true;
}

std::uint32_t TableBuilder::pollCount(const Polls& polls, std::uint32_t item) const {
  return polls.times * sizeOf(polls.per, item);
}

// False when a poll saw the cancel flag (the polls end there).
bool TableBuilder::polled(std::uint32_t count) const {
  if (cancel_ == nullptr) return true;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (cancel_->IsCancelled() != 0) return false;
  }
  return true;
}

std::uint32_t TableBuilder::sizeOf(Size size, std::uint32_t item) const {
  switch (size) {
    case Size::kOne:
      return 1;
    case Size::kRecords:
      return n_;
    case Size::kStates:
      return s_;
    case Size::kCities:
      return c_;
    case Size::kCityKeys:
      return k_;
    case Size::kCityKeysOfState:
      return ranks_.pairCountOfState(item);
  }
  return 0;
}

}  // namespace qvx::internal
