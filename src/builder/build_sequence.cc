// buildTables: the fixed sequence of progress reports and cancellation
// polls that a host sees of the table build, as one table, the stages run
// at their points in it, and the walker of the table.
//
// Hosts key on this sequence (a progress bar, a cancel at a given step), so
// it stays as it is whatever way the work is done: some messages name work
// that happens elsewhere or not at all (city keys, city records, ZIP records
// and ZipsByCity are made as they are written; the state, city and ZIP
// records come out in their stored orders, so nothing is sorted) and some
// polls stand where a loop over the records once polled.
#include <utility>
#include <vector>

#include "builder/packed_records.h"
#include "builder/progress.h"
#include "builder/record_ranks.h"
#include "builder/state_records.h"
#include "builder/table_builder.h"
#include "builder/table_writer.h"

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

// The products of the stages between two steps of the sequence. Each step
// moves what it consumes out of here, so a product that no later stage
// reads is freed by the stage that read it last; what a cancelled or failed
// build holds goes with this record.
struct Products {
  Products(const RecordArray& records, Stream& out, IndexHeader& into)
      : array(records), stream(out), header(into) {}

  const RecordArray& array;
  Stream& stream;
  IndexHeader& header;

  TableCounts counts;
  RecordRanks ranks;                           // stage 1 to the end
  std::vector<std::uint64_t> order16;          // stage 1 to 2
  std::vector<std::uint64_t> packed;           // stage 2 to ZipsByCity
  std::vector<std::uint32_t> zipCountByState;  // stage 2 to linkStates
  std::vector<std::uint16_t> zipCountByKey;    // stage 2 to the CityTable
  ZipPlaces zipPlaces;                         // stage 2 to the ZipTable
  std::vector<std::uint8_t> zipsByState;       // stage 3 to ZipsByState
  std::vector<std::uint8_t> states;            // stage 4 to the StateRecordTable
};

// The steps of work, in the order of the sequence: each calls its stage
// with what the stage reads and keeps what it returns. None reports or
// polls.
void rankRecordsStep(Products& p) {
  RankedRecords ranked = rankRecords(p.array);
  p.counts = {p.array.count(), ranked.ranks.keyCount(), ranked.ranks.stateCount(),
              ranked.ranks.pairCount()};
  p.ranks = std::move(ranked.ranks);
  p.order16 = std::move(ranked.order16);
}

void packRecordsStep(Products& p) {
  PackedRecords packed = packRecords(p.array, p.ranks, std::move(p.order16));
  p.packed = std::move(packed.numbers);
  p.zipCountByState = std::move(packed.zipCountByState);
  p.zipCountByKey = std::move(packed.zipCountByKey);
  p.zipPlaces = placeByZip(p.packed);
}

void storeZipsByStateStep(Products& p) {
  p.packed = sortForZipsByState(std::move(p.packed));
  p.zipsByState = zipsByStateOf(p.packed);
}

void sortByKeyAgainStep(Products& p) { p.packed = sortForZipsByCity(std::move(p.packed)); }

void storeStatesStep(Products& p) { p.states = storeStates(p.ranks); }

void linkStatesStep(Products& p) {
  p.states = linkStates(std::move(p.states), p.ranks, std::move(p.zipCountByState));
}

void writeZipDirectoryStep(Products& p) {
  p.header.zipDirectoryOffset = writeZipDirectory(p.stream, p.zipPlaces).offset;
}

void writeCityKeyDirectoryStep(Products& p) {
  p.header.cityKeyDirectoryOffset = writeCityKeyDirectory(p.stream, p.ranks).offset;
}

void writeZipTableStep(Products& p) {
  const Region region = writeZipTable(p.stream, std::move(p.zipPlaces));
  p.header.zipTableOffset = region.offset;
  p.header.zipTableCount = region.count;
}

void writeCityTableStep(Products& p) {
  const Region region = writeCityTable(p.stream, p.ranks, std::move(p.zipCountByKey));
  p.header.cityTableOffset = region.offset;
  p.header.cityTableCount = region.count;
}

void writeStateTableStep(Products& p) {
  const Region region = writeStateTable(p.stream, std::move(p.states));
  p.header.stateTableOffset = region.offset;
  p.header.stateTableCount = region.count;
}

void writeZipsByCityStep(Products& p) {
  const Region region = writeZipsByCity(p.stream, std::move(p.packed));
  p.header.zipsByCityOffset = region.offset;
  p.header.zipsByCityCount = region.count;
}

void writeZipsByStateStep(Products& p) {
  const Region region = writeZipsByState(p.stream, std::move(p.zipsByState));
  p.header.zipsByStateOffset = region.offset;
  p.header.zipsByStateCount = region.count;
}

void writeCityKeyTableStep(Products& p) {
  const Region region = writeCityKeyTable(p.stream, p.ranks);
  p.header.cityKeyTableOffset = region.offset;
  p.header.cityKeyTableCount = region.count;
}

// What a number of reports or polls is counted in: one, or the n records,
// s states, c cities or k city keys that the ranking found, or, for each
// state of a step over the states, its own city keys.
enum class Size : std::uint8_t { kOne, kRecords, kStates, kCities, kCityKeys, kCityKeysOfState };

// times polls for each unit of per: {} is none, {1} one, {5, Size::kRecords}
// five for each record.
struct Polls {
  std::uint32_t times = 0;
  Size per = Size::kOne;
};

// One step of the sequence: its work, if any, then for each i from 0 to
// size(over) - 1: the polls before, a report of message at base + span * i /
// size(over) percent, the polls after. A step without a message only polls,
// as many times as before says.
struct Step {
  void (*work)(Products&);
  const char* message;
  std::uint32_t base;
  std::uint32_t span;
  Size over;
  Polls before;
  Polls after;
};

// clang-format off
constexpr Step kSequence[] = {
  // work                    message          base span over            before                          after
  {nullptr,                 kCounting,          0,  0, Size::kOne,     {3},                {}},
  {rankRecordsStep,         kCounting,         25,  0, Size::kOne,     {1},                          {5, Size::kRecords}},
  {nullptr,                 kCounting,         50,  0, Size::kOne,     {1},                          {}},
  {nullptr,                 kCounting,         75,  0, Size::kOne,     {1},                          {}},
  {nullptr,                 kCounting,        100,  0, Size::kOne,     {1},                          {1}},
  {packRecordsStep,         nullptr,            0,  0, Size::kOne,     {1, Size::kRecords},            {}},
  {nullptr,                 kStoringZips,       0,  0, Size::kOne,     {1},                          {2}},
  {storeZipsByStateStep,    kStoringZips,       0, 50, Size::kRecords, {1},                          {}},
  {sortByKeyAgainStep,      kStoringZips,      50, 50, Size::kRecords, {1},                          {}},
  {nullptr,                 kStoringCities,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                 kStoringCities,    25, 25, Size::kRecords, {},                          {1}},
  {nullptr,                 nullptr,            0,  0, Size::kOne,     {1, Size::kCityKeys},           {}},
  {nullptr,                 kStoringCities,    75, 25, Size::kRecords, {},                          {1}},
  {nullptr,                 nullptr,            0,  0, Size::kOne,     {1, Size::kCities},             {}},
  {nullptr,                 kStoringStates,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                 kStoringStates,    50, 50, Size::kRecords, {},                          {1}},
  {storeStatesStep,         nullptr,            0,  0, Size::kOne,     {1, Size::kStates},             {}},
  {linkStatesStep,          kLinkingStates,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                 kLinkingStates,     0, 50, Size::kStates,  {1},                          {}},
  {nullptr,                 nullptr,            0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                 kLinkingStates,    50, 50, Size::kStates,  {1, Size::kCityKeysOfState},    {}},
  {nullptr,                 kSortingStates,     0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                 kLinkingCities,     0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                 kLinkingCities,     0, 50, Size::kCities,  {1},                          {}},
  {nullptr,                 kLinkingCities,    50, 50, Size::kCities,  {1},                          {}},
  {nullptr,                 kSortingCities,     0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                 kLinkingZips,       0,  0, Size::kOne,     {1},                          {1}},
  {nullptr,                 kLinkingZips,       0, 50, Size::kRecords, {1},                          {}},
  {nullptr,                 kLinkingZips,      50, 50, Size::kRecords, {},                          {1}},
  {nullptr,                 kSortingZips,       0,  0, Size::kOne,     {1},                          {}},
  {nullptr,                 kStoring,           0,  0, Size::kOne,     {1},                          {}},
  {writeZipDirectoryStep,   kStoring,          12,  0, Size::kOne,     {},                          {1}},
  {writeCityKeyDirectoryStep, kStoring,          25,  0, Size::kOne,     {},                          {1}},
  {writeZipTableStep,       kStoring,          37,  0, Size::kOne,     {},                          {1}},
  {writeCityTableStep,      kStoring,          50,  0, Size::kOne,     {},                          {1}},
  {writeStateTableStep,     kStoring,          62,  0, Size::kOne,     {},                          {1}},
  {writeZipsByCityStep,     kStoring,          75,  0, Size::kOne,     {},                          {1}},
  {writeZipsByStateStep,    kStoring,          87,  0, Size::kOne,     {},                          {1}},
  {writeCityKeyTableStep,   kStoring,         100,  0, Size::kOne,     {},                          {1}},
};
// clang-format on

// Walks the sequence over one build's products.
class SequenceWalker {
 public:
  SequenceWalker(Products& products, CancelFlag* cancel, ProgressSink* progress)
      : products_(products),
        cancel_(cancel),
        progress_(progress),
        shared_(progress != nullptr ? &SharedProgress::instance() : nullptr) {}

  // Does the step's work, then its polls and reports. False when a poll saw
  // the cancel flag (the polls end there).
  bool walk(const Step& step);

 private:
  std::uint32_t pollCount(const Polls& polls, std::uint32_t item) const {
    return polls.times * sizeOf(polls.per, item);
  }
  bool polled(std::uint32_t count) const;
  std::uint32_t sizeOf(Size size, std::uint32_t item) const;

  Products& products_;
  CancelFlag* cancel_;
  ProgressSink* progress_;
  SharedProgress* shared_;  // when progress_ is set
};

bool SequenceWalker::walk(const Step& step) {
  if (step.work != nullptr) step.work(products_);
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

bool SequenceWalker::polled(std::uint32_t count) const {
  if (cancel_ == nullptr) return true;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (cancel_->IsCancelled() != 0) return false;
  }
  return true;
}

std::uint32_t SequenceWalker::sizeOf(Size size, std::uint32_t item) const {
  const TableCounts& counts = products_.counts;
  switch (size) {
    case Size::kOne:
      return 1;
    case Size::kRecords:
      return counts.records;
    case Size::kStates:
      return counts.states;
    case Size::kCities:
      return counts.cities;
    case Size::kCityKeys:
      return counts.cityKeys;
    case Size::kCityKeysOfState:
      return products_.ranks.pairCountOfState(item);
  }
  return 0;
}

}  // namespace

bool buildTables(const RecordArray& array, Stream& stream, IndexHeader& header, CancelFlag* cancel,
                 ProgressSink* progress, TableCounts* counts) {
  Products products(array, stream, header);
  SequenceWalker walker(products, cancel, progress);
  bool done = true;
  for (const Step& step : kSequence) {
    if (!walker.walk(step)) {
      done = false;
      break;
    }
  }
  if (counts != nullptr) *counts = products.counts;
  return done;
}

}  // namespace qvx::internal
