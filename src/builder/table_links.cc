// TableBuilder: the steps that link states, cities and ZIP records to one
// another. Every run and index comes from the ranks and the counts that
// packRecords made: the lists are grouped by rank, in ascending order.
#include <cstring>

#include "builder/table_builder.h"

namespace qvx::internal {
namespace {

constexpr const char* kLinkingStates = "Creating links in state table.";
constexpr const char* kLinkingCities = "Creating links in city table.";
constexpr const char* kLinkingZips = "Creating links in zipcodes table.";

}  // namespace

// Each state's run of ZipsByState (grouped by ZSTATE) and of the city keys
// (grouped by CSTATE); both lists ascend by state as the state records do.
bool TableBuilder::linkStates() {
  progress(kLinkingStates, 0);
  if (poll()) return false;

  std::uint32_t first = 0;
  for (std::uint32_t t = 0; t < s_; ++t) {
    std::uint8_t* state = stateRecord(t);
    encodeFixed16(state + kStateRecordZipFirst, static_cast<std::uint16_t>(first));
    encodeFixed16(state + kStateRecordZipCount, static_cast<std::uint16_t>(zipCountByState_[t]));
    first += zipCountByState_[t];
    if (poll()) return false;
    progress(kLinkingStates, 50 * t / s_);
  }

  if (poll()) return false;
  std::uint32_t p = 0;
  for (std::uint32_t t = 0; t < s_; ++t) {
    std::uint8_t* state = stateRecord(t);
    encodeFixed16(state + kStateRecordCityFirst, static_cast<std::uint16_t>(p));
    std::uint32_t count = 0;
    for (; p < k_ && ranks_.pair(p).stateRank == t; ++p) {
      ++count;
      if (poll()) return false;
    }
    encodeFixed16(state + kStateRecordCityCount, static_cast<std::uint16_t>(count));
    progress(kLinkingStates, 50 + 50 * t / s_);
  }
  return true;
}

// Each city's run of ZipsByCity (grouped by key) and its state: both follow
// from the counts and the ranks, and writeCityRecords puts them in the
// records as it makes them.
bool TableBuilder::linkCities() {
  progress(kLinkingCities, 0);
  if (poll()) return false;

  for (std::uint32_t r = 0; r < c_; ++r) {
    if (poll()) return false;
    progress(kLinkingCities, 50 * r / c_);
  }
  for (std::uint32_t r = 0; r < c_; ++r) {
    if (poll()) return false;
    progress(kLinkingCities, 50 + 50 * r / c_);
  }
  return true;
}

// The ZIP records in ascending zip order, each with its state (its ZSTATE),
// then with its city (its key among the city records).
bool TableBuilder::linkZipRecords() {
  progress(kLinkingZips, 0);
  if (poll()) return false;

  std::uint32_t i = 0;
  for (std::uint32_t zip = 0; zip < zipLinks_.size() && i < n_; ++zip) {
    const std::uint32_t links = zipLinks_[zip];
    if (links == 0) continue;
    std::uint8_t* record = zipRecord(i);
    encodeFixed32(record + kZipRecordZip, zip);
    record[kZipRecordStateIndex] = static_cast<std::uint8_t>(links >> 16);
    if (poll()) return false;
    progress(kLinkingZips, 50 * i / n_);
    ++i;
  }

  for (i = 0; i < n_; ++i) {
    std::uint8_t* record = zipRecord(i);
    const std::uint32_t links = zipLinks_[decodeFixed32(record + kZipRecordZip)];
    encodeFixed16(record + kZipRecordCityIndex, static_cast<std::uint16_t>(links));
    progress(kLinkingZips, 50 + 50 * i / n_);
    if (poll()) return false;
  }
  return true;
}

}  // namespace qvx::internal
