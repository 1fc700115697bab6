#include "host/build/place_log.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "qvxconv.h"

namespace qvxhost {
namespace {

bool same(Location a, Location b) { return a.file == b.file && a.line == b.line; }
bool before(Location a, Location b) { return a.file != b.file ? a.file < b.file : a.line < b.line; }

}  // namespace

void PlaceLog::add(Location at, PlaceFields fields) {
  assert(at_.empty() || before(at_.back(), at));
  if (at_.empty()) {
    // As many rows as a build keeps, mostly: address space, touched only as
    // rows come, and no row is moved while the input is read.
    at_.reserve(qvx::kMaxIndexRecords + 1);
    rows_.reserve(qvx::kMaxIndexRecords + 1);
    sourceOf_.reserve(qvx::kMaxIndexRecords + 1);
  }
  at_.push_back(at);
  qvxhost::geo::GeoRow& row = rows_.emplace_back();
  row.latitude = fields.latitude;
  row.longitude = fields.longitude;
  row.county = std::move(fields.county);
  row.countyFips = std::move(fields.countyFips);
  row.otherNames = std::move(fields.otherNames);
  std::uint32_t source = sourceOf_.empty() ? 0 : sourceOf_.back();
  if (source >= sourceNames_.size() || sourceNames_[source] != fields.source) {
    const auto found = std::find(sourceNames_.begin(), sourceNames_.end(), fields.source);
    source = static_cast<std::uint32_t>(found - sourceNames_.begin());
    if (found == sourceNames_.end()) sourceNames_.push_back(std::move(fields.source));
  }
  sourceOf_.push_back(source);
}

std::size_t PlaceLog::find(Location at, std::size_t guess) const {
  // Records mostly stand in the order of their rows: the row after the last
  // one found is the usual answer.
  if (guess < at_.size() && same(at_[guess], at)) return guess;
  const auto found = std::lower_bound(at_.begin(), at_.end(), at, before);
  return found != at_.end() && same(*found, at) ? static_cast<std::size_t>(found - at_.begin())
                                                : at_.size();
}

KeptPlaces PlaceLog::take(const InputRecords& records) {
  KeptPlaces kept;
  kept.rowsOfSource.assign(sourceNames_.size(), 0);
  std::vector<std::size_t> picked;
  picked.reserve(records.size());
  bool ascending = true;
  std::size_t guess = 0;
  for (const InputRecord& record : records) {
    const std::size_t i = find(record.at(), guess);
    if (i == at_.size()) continue;
    if (!picked.empty() && i <= picked.back()) ascending = false;
    picked.push_back(i);
    guess = i + 1;
    qvxhost::geo::GeoRow& row = rows_[i];
    row.zip = record.zipNumber();
    row.state.assign(record.zipState, 2);
    ++kept.rowsOfSource[sourceOf_[i]];
  }
  if (ascending) {
    // Each kept row moves down to its place (picked[k] >= k), in one array.
    for (std::size_t k = 0; k < picked.size(); ++k)
      if (picked[k] != k) rows_[k] = std::move(rows_[picked[k]]);
    rows_.resize(picked.size());
    kept.rows = std::move(rows_);
  } else {  // a later duplicate took an earlier row's place
    kept.rows.reserve(picked.size());
    for (const std::size_t i : picked) kept.rows.push_back(std::move(rows_[i]));
  }
  at_ = {};
  rows_ = {};
  sourceOf_ = {};
  return kept;
}

}  // namespace qvxhost
