// The geographic column answers of an Index: distances between two columns
// of ZIP codes, the nearest ZIP codes of columns of points, and the
// positions of a column of ZIP codes. Each row is answered from the per-slot
// table of the companion file (geography.h) or by its queries, without a
// Python object per row and without the GIL (but for the items of an object
// array, read with it a step at a time).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "index.h"
#include "python_types.h"
#include "zip_slots.h"

namespace qvxpy {
namespace {

using qvxhost::geo::DistanceUnit;

// Rows per step, as in zip_columns.cc.
constexpr std::size_t kStepRows = 8192;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

DistanceUnit unitOf(const std::string& unit) {
  if (unit == "mi") return DistanceUnit::miles;
  if (unit == "km") return DistanceUnit::kilometres;
  throw py::value_error("unit is \"mi\" or \"km\"");
}

// Calls work(begin, count, slots...) for each step of rows, with the slots of
// each reader for those rows. Readers of object arrays read with the GIL;
// work always runs without it.
template <std::size_t N, typename Work>
void forEachStep(const ZipSlotReader* (&readers)[N], Work&& work) {
  const std::size_t rows = readers[0]->size();
  std::vector<std::int32_t> slots[N];
  for (auto& s : slots) s.resize(std::min(rows, kStepRows));
  bool needsGil = false;
  for (const ZipSlotReader* reader : readers) needsGil = needsGil || reader->needsGil();
  auto step = [&](std::size_t begin, std::size_t count, bool read) {
    if (read)
      for (std::size_t i = 0; i < N; ++i) readers[i]->readRange(begin, count, slots[i].data());
    work(begin, count, slots);
  };
  if (needsGil) {
    for (std::size_t begin = 0; begin < rows; begin += kStepRows) {
      const std::size_t count = std::min(kStepRows, rows - begin);
      for (std::size_t i = 0; i < N; ++i) readers[i]->readRange(begin, count, slots[i].data());
      py::gil_scoped_release noGil;
      step(begin, count, false);
    }
  } else {
    py::gil_scoped_release noGil;
    for (std::size_t begin = 0; begin < rows; begin += kStepRows)
      step(begin, std::min(kStepRows, rows - begin), true);
  }
}

}  // namespace

py::array Index::distanceColumn(const py::array& zipsA, const py::array& zipsB,
                                const std::string& unit) {
  const DistanceUnit distanceUnit = unitOf(unit);
  const ZipSlotReader readerA(zipsA);
  const ZipSlotReader readerB(zipsB);
  if (readerA.size() != readerB.size()) throw py::value_error("zips_a and zips_b differ in length");
  const std::shared_ptr<const Geography> geography = usableGeography();
  const GeoTable* table = nullptr;
  {
    py::gil_scoped_release noGil;
    table = &geography->table();
  }
  py::array_t<double> distances(static_cast<py::ssize_t>(readerA.size()));
  double* out = distances.mutable_data();
  const ZipSlotReader* readers[2] = {&readerA, &readerB};
  forEachStep(readers, [&](std::size_t begin, std::size_t count,
                           const std::vector<std::int32_t>(&slots)[2]) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t a = slots[0][i];
      const std::int32_t b = slots[1][i];
      // The distance GeoQueries::distance gives: the same function of the
      // same prepared positions.
      out[begin + i] =
          table->hasPosition(a) && table->hasPosition(b)
              ? qvxhost::geo::distanceIn(distanceUnit, table->prepared[a], table->prepared[b])
              : kNoValue;
    }
  });
  return distances;
}

py::tuple Index::lookupPositions(const py::array& zips) {
  const ZipSlotReader reader(zips);
  const std::shared_ptr<const Geography> geography = usableGeography();
  const GeoTable* table = nullptr;
  {
    py::gil_scoped_release noGil;
    table = &geography->table();
  }
  const auto rows = static_cast<py::ssize_t>(reader.size());
  py::array_t<double> latitudes(rows);
  py::array_t<double> longitudes(rows);
  double* latitude = latitudes.mutable_data();
  double* longitude = longitudes.mutable_data();
  const ZipSlotReader* readers[1] = {&reader};
  forEachStep(readers, [&](std::size_t begin, std::size_t count,
                           const std::vector<std::int32_t>(&slots)[1]) {
    for (std::size_t i = 0; i < count; ++i) {
      latitude[begin + i] = table->latitude[slots[0][i]];
      longitude[begin + i] = table->longitude[slots[0][i]];
    }
  });
  return py::make_tuple(latitudes, longitudes);
}

py::tuple Index::nearestColumns(const py::array& latitudes, const py::array& longitudes,
                                py::ssize_t k, const std::string& unit) {
  const DistanceUnit distanceUnit = unitOf(unit);
  if (k < 1) throw py::value_error("k is at least 1");
  using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
  const Doubles lat = Doubles::ensure(latitudes);
  const Doubles lon = Doubles::ensure(longitudes);
  if (!lat || !lon || lat.ndim() != 1 || lon.ndim() != 1)
    throw py::value_error("latitudes and longitudes are one-dimensional columns of numbers");
  if (lat.size() != lon.size()) throw py::value_error("latitudes and longitudes differ in length");
  const std::shared_ptr<const Geography> geography = usableGeography();
  const auto rows = static_cast<std::size_t>(lat.size());
  const auto wanted = static_cast<std::size_t>(k);
  std::vector<py::array_t<std::int32_t>> codes;
  std::vector<py::array_t<double>> distances;
  std::vector<std::int32_t*> codeOut;
  std::vector<double*> distanceOut;
  for (std::size_t j = 0; j < wanted; ++j) {
    codes.emplace_back(static_cast<py::ssize_t>(rows));
    distances.emplace_back(static_cast<py::ssize_t>(rows));
    codeOut.push_back(codes.back().mutable_data());
    distanceOut.push_back(distances.back().mutable_data());
  }
  const double* latIn = lat.data();
  const double* lonIn = lon.data();
  const GeoTable* table = nullptr;
  bool outOfMemory = false;
  {
    py::gil_scoped_release noGil;
    table = &geography->table();
    const qvxhost::geo::GeoQueries& queries = geography->queries();
    for (std::size_t i = 0; i < rows && !outOfMemory; ++i) {
      const qvxhost::geo::GeoPoint point{latIn[i], lonIn[i]};
      qvxhost::geo::NearResult found;
      if (qvxhost::geo::isValidPoint(point)) found = queries.nearest(point, wanted, distanceUnit);
      outOfMemory = found.outcome == qvxhost::geo::GeoOutcome::outOfMemory;
      for (std::size_t j = 0; j < wanted; ++j) {
        const bool has = j < found.zips.size();
        codeOut[j][i] = has ? table->placedNumber[found.zips[j].zip] : -1;
        distanceOut[j][i] = has ? found.zips[j].distance : kNoValue;
      }
    }
  }
  if (outOfMemory) throw std::bad_alloc();
  py::list codeList, distanceList;
  for (std::size_t j = 0; j < wanted; ++j) {
    codeList.append(codes[j]);
    distanceList.append(distances[j]);
  }
  py::list categories(table->placedZips.size());
  for (std::size_t i = 0; i < table->placedZips.size(); ++i)
    categories[i] = py::str(table->placedZips[i]);
  return py::make_tuple(codeList, distanceList, categories);
}

}  // namespace qvxpy
