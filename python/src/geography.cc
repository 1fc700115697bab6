/*
 * Opens the companion file of an index and derives lookup data from it. The constructor keeps
 * either the open file with its queries or the status and message that raiseUnusable() later turns
 * into an exception. table() asks those queries once for every ZIP number and keeps the answers as
 * arrays, with the county texts packed as categories and codes. Callers check ok() before table(),
 * as it dereferences the queries.
 */
#include "geography.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/geo/index_identity.h"
#include "host/text/place_texts.h"
#include "python_types.h"

namespace qvxpy {
namespace {

using qvxhost::geo::GeoOutcome;

// Sorted, distinct texts per ZIP number as one categorical column.
TableColumn categorical(const char* name, const std::vector<std::string>& perZip) {
  // Example: the texts "B", "", "A", "B" give the categories A, B and the codes 1, -1, 0, 1.
  TableColumn column;
  column.name = name;
  for (const std::string& text : perZip)
    if (!text.empty()) column.categories.push_back(text);
  std::sort(column.categories.begin(), column.categories.end());
  // unique() drops only neighbouring repeats, so it depends on the sort above.
  column.categories.erase(std::unique(column.categories.begin(), column.categories.end()),
                          column.categories.end());
  column.codes.assign(ZipTable::kSlotCount, -1);
  for (std::int32_t zip = 0; zip < ZipTable::kZipCount; ++zip) {
    const std::string& text = perZip[zip];
    if (text.empty()) continue;
    // Finds an exact match, as every non-empty text is in the list.
    column.codes[zip] = static_cast<std::int32_t>(
        std::lower_bound(column.categories.begin(), column.categories.end(), text) -
        column.categories.begin());
  }
  return column;
}

std::unique_ptr<GeoTable> makeTable(const qvxhost::geo::GeoQueries& queries) {
  auto table = std::make_unique<GeoTable>();
  const double none = std::numeric_limits<double>::quiet_NaN();
  table->latitude.assign(ZipTable::kSlotCount, none);
  table->longitude.assign(ZipTable::kSlotCount, none);
  table->prepared.assign(ZipTable::kSlotCount, {});
  table->placedNumber.assign(ZipTable::kZipCount, -1);
  std::vector<std::string> names(ZipTable::kZipCount);
  std::vector<std::string> fips(ZipTable::kZipCount);
  for (std::int32_t zip = 0; zip < ZipTable::kZipCount; ++zip) {
    const auto number = static_cast<std::uint32_t>(zip);
    const qvxhost::geo::PositionResult position = queries.position(number);
    // Skips the county as well, so a ZIP code without a position has none in the table.
    if (position.outcome != GeoOutcome::ok) continue;
    table->latitude[zip] = position.position.latitude;
    table->longitude[zip] = position.position.longitude;
    table->prepared[zip] = qvxhost::geo::prepare(position.position);
    // Taken before the push_back, so it is the new entry's index: with only 5 and 7 placed, they
    // get 0 and 1.
    table->placedNumber[zip] = static_cast<std::int32_t>(table->placedZips.size());
    table->placedZips.push_back(qvxhost::zipText(number));
    const qvxhost::geo::CountyResult county = queries.county(number);
    if (county.outcome != GeoOutcome::ok) continue;
    names[zip] = county.county.name;
    fips[zip] = county.county.fips;
  }
  table->county = categorical("county", names);
  table->countyFips = categorical("county_fips", fips);
  return table;
}

}  // namespace

// Does not raise for a file that fails to open; a null file_ records it.
Geography::Geography(const std::string& indexPath) {
  qvxhost::geo::OpenResult opened = qvxhost::geo::GeoFile::openBeside(indexPath);
  status_ = opened.status;
  error_ = std::move(opened.error);
  file_ = std::move(opened.file);
  if (!file_) return;
  queries_ = std::make_unique<qvxhost::geo::GeoQueries>(*file_);
  withOtherNames_.assign(ZipTable::kZipCount, false);
  for (std::uint32_t i = 0; i < file_->otherNameCount(); ++i) {
    const std::uint32_t zip = file_->otherNameAt(i).zip;
    if (zip < withOtherNames_.size()) withOtherNames_[zip] = true;
  }
}

void Geography::raiseUnusable() const {
  raiseGeography(missing() ? GeoError::noPositions : GeoError::file, error_, {});
}

const GeoTable& Geography::table() const {
  // Threads arriving together wait for one build. If it throws, the flag stays unset and the next
  // call tries again.
  std::call_once(tableMade_, [this] { table_ = makeTable(*queries_); });
  return *table_;
}

}  // namespace qvxpy
