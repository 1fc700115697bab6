#include "host/build/input_records.h"

#include <cassert>

namespace qvxhost {

static_assert(sizeof(InputRecord) == 16);

void RowBlocks::emplace_back() {
  if (size_ == blocks_.size() * kBlockRows)
    blocks_.push_back(std::make_unique_for_overwrite<InputRecord[]>(kBlockRows));
  (*this)[size_++] = InputRecord{};
}

void RowBlocks::resize(std::size_t count) {
  assert(count <= size_);
  size_ = count;
  blocks_.resize((count + kMask) >> kShift);
}

void InputRecords::place(std::size_t position, std::uint32_t zip, Location at) {
  assert(position < rows.size() && zip < (1u << InputRecord::kZipBits));
  InputRecord& row = rows[position];
  const bool far = at.file >= kFarFile || at.line >= kFarLine;
  row.zipFile = zip | (far ? kFarFile : at.file) << InputRecord::kZipBits;
  row.line = far ? 0 : static_cast<std::uint32_t>(at.line);
  if (far) {
    far_[position] = at;
  } else if (!far_.empty()) {
    far_.erase(position);
  }
}

Location InputRecords::location(std::size_t position) const {
  const InputRecord& row = rows[position];
  if (fileOf(row) == kFarFile) return far_.at(position);
  return Location{fileOf(row), row.line};
}

void InputRecords::copy(std::size_t from, std::size_t to) {
  if (from == to) return;
  rows[to] = rows[from];
  if (fileOf(rows[from]) == kFarFile) {
    const Location at = far_.at(from);
    far_[to] = at;
  } else if (!far_.empty()) {
    far_.erase(to);
  }
}

void InputRecords::truncate(std::size_t count) {
  rows.resize(count);
  std::erase_if(far_, [count](const auto& entry) { return entry.first >= count; });
}

void InputRecords::release() {
  rows.resize(0);
  std::string().swap(cities);
  std::unordered_map<std::size_t, Location>().swap(far_);
}

}  // namespace qvxhost
