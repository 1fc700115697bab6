#include "host/build/input_records.h"

#include <cassert>
#include <cstring>
#include <limits>

namespace qvxhost {

// A build touches every record's page: the row stays this small.
static_assert(sizeof(InputRecord) == 32);

std::uint32_t InputRecord::zipNumber() const {
  std::uint32_t number = 0;
  for (int i = 0; i < 5; ++i) number = number * 10 + static_cast<std::uint32_t>(zip[i] - '0');
  return number;
}

void InputRecords::reserve(std::size_t count, std::size_t textBytes) {
  rows_.reserve(count);
  text_.reserve(textBytes);
}

InputRecord& InputRecords::add() {
  InputRecord& record = rows_.emplace_back();
  // Every record starts at the NUL of an empty text, which the block always
  // begins with, so that city() is valid before setCity().
  if (text_.empty()) text_.push_back('\0');
  return record;
}

void InputRecords::setCity(std::size_t i, std::string_view city) {
  InputRecord& record = rows_[i];
  const std::size_t oldSize = std::strlen(text_.data() + record.cityAt);
  if (city.size() <= oldSize) {
    deadBytes_ += oldSize - city.size();
    city.copy(text_.data() + record.cityAt, city.size());
    text_[record.cityAt + city.size()] = '\0';
    return;
  }
  if (oldSize > 0) deadBytes_ += oldSize + 1;
  if (deadBytes_ > text_.size() / 2 && deadBytes_ > 4096) compact();
  // A city is a field of one row (at most 64 KiB) and a build keeps at most
  // 65,536 records, so a compacted block stays far below 4 GiB.
  assert(text_.size() + city.size() < std::numeric_limits<std::uint32_t>::max());
  record.cityAt = static_cast<std::uint32_t>(text_.size());
  text_.append(city);
  text_.push_back('\0');
}

void InputRecords::compact() {
  std::string fresh;
  fresh.reserve(text_.size() - deadBytes_ + 1);
  fresh.push_back('\0');
  for (InputRecord& record : rows_) {
    const std::string_view city = text_.data() + record.cityAt;
    if (city.empty()) {
      record.cityAt = 0;
      continue;
    }
    const std::uint32_t at = static_cast<std::uint32_t>(fresh.size());
    fresh.append(city);
    fresh.push_back('\0');
    record.cityAt = at;
  }
  text_.swap(fresh);
  deadBytes_ = 0;
}

}  // namespace qvxhost
