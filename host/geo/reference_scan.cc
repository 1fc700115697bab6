/*
 * Answers radius and nearest queries by measuring the distance from the centre to every stored
 * position, with no pruning. ReferenceScan copies the positions out of the file once and reuses
 * them, while the free functions walk the file again on each call. Both read through
 * forEachStoredPosition. Radius answers are collected and then sorted; nearest answers pass
 * through a bounded heap that never holds more than k entries.
 */
#include "host/geo/reference_scan.h"

#include <algorithm>
#include <utility>

#include "host/geo/geo_queries.h"

namespace qvxhost::geo {
namespace {

// Equal distances fall back to the ZIP number, so the order does not depend on the order of the
// scan.
bool before(const ZipDistance& a, const ZipDistance& b) {
  return a.distance != b.distance ? a.distance < b.distance : a.zip < b.zip;
}

// The k first ZIP codes in the order of every geographic answer, offered one
// at a time: a max-heap whose top is the last of those kept.
class NearestKept {
 public:
  explicit NearestKept(std::size_t k) : k_(k) {}
  void offer(const ZipDistance& zip) {
    if (kept_.size() < k_) {
      kept_.push_back(zip);
      std::push_heap(kept_.begin(), kept_.end(), before);
    } else if (k_ > 0 && before(zip, kept_.front())) {
      // pop_heap moves the farthest entry to the back, where it is overwritten before push_heap
      // restores the heap. With k = 2 and distances 5 and 9 kept, an offered 7 replaces the 9; an
      // offered 12 is dropped.
      std::pop_heap(kept_.begin(), kept_.end(), before);
      kept_.back() = zip;
      std::push_heap(kept_.begin(), kept_.end(), before);
    }
  }
  // Callable only on an rvalue because it moves the kept entries out. sort_heap turns the heap
  // into ascending order, nearest first.
  NearResult result() && {
    std::sort_heap(kept_.begin(), kept_.end(), before);
    return {GeoOutcome::ok, std::move(kept_)};
  }

 private:
  std::size_t k_;
  std::vector<ZipDistance> kept_;
};

// Calls visit(zip, prepared position) for every position of file, read from
// the file and prepared on the way.
template <typename Visit>
void forEachStoredPosition(const GeoFile& file, Visit&& visit) {
  for (std::uint32_t c = 0; c < file.cellCount(); ++c) {
    const GeoCell cell = file.cellAt(c);
    for (std::uint32_t point = cell.first; point < cell.end; ++point) {
      const StoredPosition p = file.pointIn(cell, point);
      visit(p.zip, prepare(degreesOf(p.latitudeE6, p.longitudeE6)));
    }
  }
}

}  // namespace

ReferenceScan::ReferenceScan(const GeoFile& file) {
  zips_.reserve(file.pointCount());
  points_.reserve(file.pointCount());
  // Both vectors grow together, so one index names the same position in each.
  forEachStoredPosition(file, [&](std::uint32_t zip, const PreparedPoint& point) {
    zips_.push_back(zip);
    points_.push_back(point);
  });
}

NearResult ReferenceScan::near(GeoPoint centre, double radius, DistanceUnit unit) const {
  // nearEach returns one result per radius, so front() exists.
  return std::move(nearEach(centre, {radius}, unit).front());
}

std::vector<NearResult> ReferenceScan::nearEach(GeoPoint centre, const std::vector<double>& radii,
                                                DistanceUnit unit) const {
  const PreparedPoint from = prepare(centre);
  std::vector<NearResult> results(radii.size());
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const double d = distanceIn(unit, from, points_[i]);
    for (std::size_t r = 0; r < radii.size(); ++r) {
      // The bound is inclusive, and radius and distance are both in unit. Radii may come in any
      // order or repeat: with radii 10 and 5, a point at 7 enters only the first result.
      if (d <= radii[r]) results[r].zips.push_back({zips_[i], d});
    }
  }
  for (NearResult& result : results) sortByDistance(result.zips);
  return results;
}

NearResult ReferenceScan::nearest(GeoPoint centre, std::size_t k, DistanceUnit unit) const {
  const PreparedPoint from = prepare(centre);
  NearestKept kept(k);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    kept.offer({zips_[i], distanceIn(unit, from, points_[i])});
  }
  return std::move(kept).result();
}

NearResult nearReference(const GeoFile& file, GeoPoint centre, double radius, DistanceUnit unit) {
  const PreparedPoint from = prepare(centre);
  NearResult result;
  forEachStoredPosition(file, [&](std::uint32_t zip, const PreparedPoint& point) {
    const double d = distanceIn(unit, from, point);
    if (d <= radius) result.zips.push_back({zip, d});
  });
  sortByDistance(result.zips);
  return result;
}

NearResult nearestReference(const GeoFile& file, GeoPoint centre, std::size_t k,
                            DistanceUnit unit) {
  const PreparedPoint from = prepare(centre);
  NearestKept kept(k);
  forEachStoredPosition(file, [&](std::uint32_t zip, const PreparedPoint& point) {
    kept.offer({zip, distanceIn(unit, from, point)});
  });
  return std::move(kept).result();
}

}  // namespace qvxhost::geo
