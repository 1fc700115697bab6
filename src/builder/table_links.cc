// TableBuilder: the steps that link states, cities and ZIP records to one
// another.
#include <cstring>

#include "boundary/failure.h"
#include "builder/source_record.h"
#include "builder/table_builder.h"

namespace qvx::internal {
namespace {

constexpr const char* kLinkingStates = "Creating links in state table.";
constexpr const char* kLinkingCities = "Creating links in city table.";
constexpr const char* kLinkingZips = "Creating links in zipcodes table.";

}  // namespace

bool TableBuilder::stateIndexOf(const std::uint8_t* code, std::uint8_t& index) const {
  for (std::uint32_t t = 0; t < s_; ++t) {
    if (std::memcmp(stateRecord(t) + kStateRecordCode, code, kStateCodeSize) == 0) {
      index = static_cast<std::uint8_t>(t);
      return true;
    }
    if (poll()) return false;
  }
  // Only a ZSTATE that is no record's CSTATE gets here.
  throw UserError();
}

// Each state's run of ZipsByState (grouped by ZSTATE) and of the city keys
// (grouped by CSTATE); both lists ascend by state as the state records do.
bool TableBuilder::linkStates() {
  RecordArray& array = *array_;
  progress(kLinkingStates, 0);
  if (poll()) return false;

  std::uint16_t z = 0;
  for (std::uint32_t j = 0; j < s_; ++j) {
    std::uint8_t* state = stateRecord(j);
    encodeFixed16(state + kStateRecordZipFirst, z);
    std::uint16_t count = 0;
    while (z < n_) {
      const std::uint8_t* zipState = nullptr;
      if (!array.zipStateOf(decodeFixed32(zipsByState_.get() + z * kZipListEntrySize), zipState)) {
        throw UserError();  // every ZIP number was taken from the array
      }
      if (poll()) return false;
      if (std::memcmp(zipState, state + kStateRecordCode, kStateCodeSize) != 0) break;
      ++z;
      ++count;
    }
    encodeFixed16(state + kStateRecordZipCount, count);
    progress(kLinkingStates, 50 * j / s_);
  }

  if (poll()) return false;
  std::uint16_t y = 0;
  for (std::uint32_t j = 0; j < s_; ++j) {
    std::uint8_t* state = stateRecord(j);
    encodeFixed16(state + kStateRecordCityFirst, y);
    std::uint16_t count = 0;
    while (y < k_) {
      const int found = array.hasKeyInState(cityKey(y), state + kStateRecordCode);
      if (poll()) return false;
      if (!found) break;
      ++y;
      ++count;
    }
    encodeFixed16(state + kStateRecordCityCount, count);
    progress(kLinkingStates, 50 + 50 * j / s_);
  }
  return true;
}

// Each city's run of ZipsByCity (grouped by key) and its state.
bool TableBuilder::linkCities() {
  RecordArray& array = *array_;
  progress(kLinkingCities, 0);
  if (poll()) return false;

  std::uint16_t z = 0;
  for (std::uint32_t i = 0; i < c_; ++i) {
    std::uint8_t* city = cityRecord(i);
    encodeFixed16(city + kCityRecordZipFirst, z);
    std::uint16_t count = 0;
    while (z < n_) {
      const std::uint8_t* key = nullptr;
      if (!array.keyOf(decodeFixed32(zipsByCity_.get() + z * kZipListEntrySize), key)) {
        throw UserError();  // every ZIP number was taken from the array
      }
      if (poll()) return false;
      if (std::memcmp(key, city + kCityRecordKey, kKeySize) != 0) break;
      ++z;
      ++count;
    }
    encodeFixed16(city + kCityRecordZipCount, count);
    progress(kLinkingCities, 50 * i / c_);
  }

  for (std::uint32_t i = 0; i < c_; ++i) {
    std::uint8_t* city = cityRecord(i);
    const std::uint8_t* cityState = nullptr;
    if (!array.cityStateOf(city + kCityRecordKey, cityState)) {
      throw UserError();  // every key was taken from the array
    }
    std::uint8_t t = 0;
    if (!stateIndexOf(cityState, t)) return false;
    city[kCityRecordStateIndex] = t;
    progress(kLinkingCities, 50 + 50 * i / c_);
  }
  return true;
}

// Each ZIP record's state (its ZSTATE) and city (its key in the sorted city
// records).
bool TableBuilder::linkZipRecords() {
  RecordArray& array = *array_;
  progress(kLinkingZips, 0);
  if (poll()) return false;

  for (std::uint32_t i = 0; i < n_; ++i) {
    std::uint8_t* record = zipRecord(i);
    const std::uint8_t* zipState = nullptr;
    if (!array.zipStateOf(decodeFixed32(record + kZipRecordZip), zipState)) {
      throw UserError();  // every ZIP number was taken from the array
    }
    std::uint8_t t = 0;
    if (!stateIndexOf(zipState, t)) return false;
    record[kZipRecordStateIndex] = t;
    progress(kLinkingZips, 50 * i / n_);
  }

  for (std::uint32_t i = 0; i < n_; ++i) {
    std::uint8_t* record = zipRecord(i);
    const std::uint8_t* key = nullptr;
    if (!array.keyOf(decodeFixed32(record + kZipRecordZip), key)) {
      throw UserError();  // every ZIP number was taken from the array
    }
    // The same bounded search as the reader's, with 16-bit indexes.
    std::uint16_t lo = 0;
    std::uint16_t hi = static_cast<std::uint16_t>(c_ - 1);
    while (hi - lo > 1) {
      const std::uint16_t mid = static_cast<std::uint16_t>((lo + hi) / 2);
      const int r = std::memcmp(cityRecord(mid) + kCityRecordKey, key, kKeySize);
      if (r == 0) {
        lo = mid;
        hi = static_cast<std::uint16_t>(mid + 1);
        break;
      }
      if (r > 0) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    std::uint16_t cityIndex = kNoCityIndex;
    if (std::memcmp(cityRecord(lo) + kCityRecordKey, key, kKeySize) == 0) {
      cityIndex = lo;
    } else if (std::memcmp(cityRecord(hi) + kCityRecordKey, key, kKeySize) == 0) {
      cityIndex = hi;
    }
    encodeFixed16(record + kZipRecordCityIndex, cityIndex);
    progress(kLinkingZips, 50 + 50 * i / n_);
    if (poll()) return false;
  }
  return true;
}

}  // namespace qvx::internal
