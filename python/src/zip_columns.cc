// Index.lookup_columns's compiled part: a column of ZIP code texts turned into
// the category numbers of the answer columns, with the table of every ZIP code
// (zip_table.h) decoded once per index.
#include <algorithm>
#include <vector>

#include "index.h"
#include "zip_slots.h"
#include "zip_table.h"

namespace qvxpy {
namespace {

// Rows per step: the slots of a step stay in the first-level cache, and an
// object column gives the GIL up between steps.
constexpr std::size_t kStepRows = 8192;

// One answer column being filled: the table's codes per slot, written into
// an array of the smallest integer type pandas keeps for that many categories
// (pandas.Categorical.from_codes then takes the array without a copy).
struct CodeSink {
  const TableColumn* column;
  py::array codes;
  char* out;
  std::size_t width;

  void fill(const std::int32_t* slots, std::size_t begin, std::size_t count) const {
    switch (width) {
      case 1:
        return gather<std::int8_t>(slots, begin, count);
      case 2:
        return gather<std::int16_t>(slots, begin, count);
      default:
        return gather<std::int32_t>(slots, begin, count);
    }
  }
  template <typename Code>
  void gather(const std::int32_t* slots, std::size_t begin, std::size_t count) const {
    const std::int32_t* perSlot = column->codes.data();
    Code* to = reinterpret_cast<Code*>(out) + begin;
    for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<Code>(perSlot[slots[i]]);
  }
};

py::array codeArray(std::size_t categories, std::size_t rows) {
  const auto size = static_cast<py::ssize_t>(rows);
  if (categories < 127) return py::array_t<std::int8_t>(size);
  if (categories < 32767) return py::array_t<std::int16_t>(size);
  return py::array_t<std::int32_t>(size);
}

py::list stringList(const std::vector<std::string>& texts) {
  py::list list(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) list[i] = py::str(texts[i]);
  return list;
}

}  // namespace

std::shared_ptr<const ZipTable> Index::zipTable() {
  std::shared_ptr<const ZipTable> table;
  bool open = false;
  {
    py::gil_scoped_release noGil;
    std::lock_guard<std::mutex> held(mutex_);
    open = converter_ != nullptr;
    if (open && !zipTable_) zipTable_ = std::make_shared<const ZipTable>(*converter_);
    table = zipTable_;
  }
  if (!open) raiseClosed();
  return table;
}

py::list Index::lookupCodes(const py::array& zips, const std::vector<std::string>& names) {
  const ZipSlotReader reader(zips);
  // The table is shared, never changed: the loop needs no lock, and a
  // close() meanwhile does not pull it away.
  const std::shared_ptr<const ZipTable> table = zipTable();
  const std::size_t rows = reader.size();
  // The geographic columns come from the companion file's table.
  std::shared_ptr<const Geography> geography;
  const GeoTable* geoTable = nullptr;
  std::vector<CodeSink> sinks;
  for (const std::string& name : names) {
    const TableColumn* column = table->column(name);
    if (column == nullptr && (name == "county" || name == "county_fips")) {
      if (!geography) {
        geography = usableGeography();
        py::gil_scoped_release noGil;
        geoTable = &geography->table();
      }
      column = name == "county" ? &geoTable->county : &geoTable->countyFips;
    }
    if (column == nullptr) throw py::value_error("no answer column named " + name);
    py::array codes = codeArray(column->categories.size(), rows);
    char* out = static_cast<char*>(codes.mutable_data());
    const auto width = static_cast<std::size_t>(codes.itemsize());
    sinks.push_back({column, std::move(codes), out, width});
  }

  std::vector<std::int32_t> slots(std::min(rows, kStepRows));
  auto fillStep = [&](std::size_t begin, std::size_t count) {
    for (const CodeSink& sink : sinks) sink.fill(slots.data(), begin, count);
  };
  if (reader.needsGil()) {
    for (std::size_t begin = 0; begin < rows; begin += kStepRows) {
      const std::size_t count = std::min(kStepRows, rows - begin);
      reader.readRange(begin, count, slots.data());
      py::gil_scoped_release noGil;
      fillStep(begin, count);
    }
  } else {
    py::gil_scoped_release noGil;
    for (std::size_t begin = 0; begin < rows; begin += kStepRows) {
      const std::size_t count = std::min(kStepRows, rows - begin);
      reader.readRange(begin, count, slots.data());
      fillStep(begin, count);
    }
  }

  py::list answer(sinks.size());
  for (std::size_t i = 0; i < sinks.size(); ++i)
    answer[i] = py::make_tuple(sinks[i].codes, stringList(sinks[i].column->categories));
  return answer;
}

}  // namespace qvxpy
