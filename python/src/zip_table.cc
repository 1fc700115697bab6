#include "zip_table.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace qvxpy {
namespace {

bool isNotFound(std::int32_t result) {
  return result == qvx::ResultCityOfZipNotFound || result == qvx::ResultStateOfZipNotFound ||
         result == qvx::ResultZipsOfStateNotFound;
}

void check(std::int32_t result, const char* what) {
  if (result != qvx::ResultOk && !isNotFound(result))
    throw std::runtime_error(std::string("decoding the ZIP codes of the index: ") + what +
                             " failed with result " + std::to_string(result));
}

// The texts of a cursor, copied: the converter's next call overwrites them.
std::vector<std::string> itemsOf(qvx::ResultCursor* cursor) {
  std::vector<std::string> items;
  items.reserve(cursor->Count());
  cursor->MoveFirst();
  for (const char* text = nullptr; cursor->Next(&text);) items.emplace_back(text);
  return items;
}

// Gives each distinct text of a column a number as it first comes; finish()
// renumbers them in the sorted order of the texts.
class ColumnBuilder {
 public:
  explicit ColumnBuilder(std::string name) {
    column_.name = std::move(name);
    column_.codes.assign(ZipTable::kSlotCount, -1);
  }
  void set(std::int32_t slot, const char* text) {
    auto [at, added] = numbers_.try_emplace(text, static_cast<std::int32_t>(numbers_.size()));
    column_.codes[static_cast<std::size_t>(slot)] = at->second;
  }
  TableColumn finish() {
    column_.categories.reserve(numbers_.size());
    for (const auto& entry : numbers_) column_.categories.push_back(entry.first);
    std::sort(column_.categories.begin(), column_.categories.end());
    std::vector<std::int32_t> sortedNumber(numbers_.size());
    for (std::size_t i = 0; i < column_.categories.size(); ++i)
      sortedNumber[static_cast<std::size_t>(numbers_.at(column_.categories[i]))] =
          static_cast<std::int32_t>(i);
    for (std::int32_t& code : column_.codes)
      if (code >= 0) code = sortedNumber[static_cast<std::size_t>(code)];
    return std::move(column_);
  }

 private:
  TableColumn column_;
  std::unordered_map<std::string, std::int32_t> numbers_;
};

}  // namespace

ZipTable::ZipTable(qvx::Converter& converter) {
  qvx::ResultCursor* cursor = nullptr;
  std::int32_t result = converter.AllStates(&cursor);
  check(result, "AllStates");
  const std::vector<std::string> states =
      result == qvx::ResultOk ? itemsOf(cursor) : std::vector<std::string>{};

  // The city and state of a ZIP code are the answers of CityOfZipCode and
  // StateOfZipCode, as Index.lookup gives them; the states' lists only say
  // which ZIP codes to ask about.
  ColumnBuilder city("city");
  ColumnBuilder state("state");
  for (const std::string& listed : states) {
    result = converter.ZipCodesOfState(listed.c_str(), &cursor);
    check(result, "ZipCodesOfState");
    if (result != qvx::ResultOk) continue;
    for (const std::string& zip : itemsOf(cursor)) {
      const char* text = nullptr;
      result = converter.CityOfZipCode(zip.c_str(), &text);
      check(result, "CityOfZipCode");
      if (result != qvx::ResultOk) continue;
      const std::string cityText = text;
      result = converter.StateOfZipCode(zip.c_str(), &text);
      check(result, "StateOfZipCode");
      if (result != qvx::ResultOk) continue;
      // The lists hold five-digit texts: the slot is their number.
      const std::int32_t slot = static_cast<std::int32_t>(std::stol(zip));
      if (slot < 0 || slot >= kZipCount) continue;
      city.set(slot, cityText.c_str());
      state.set(slot, text);
    }
  }
  columns_.push_back(city.finish());
  columns_.push_back(state.finish());
}

const TableColumn* ZipTable::column(std::string_view name) const {
  for (const TableColumn& column : columns_)
    if (column.name == name) return &column;
  return nullptr;
}

}  // namespace qvxpy
