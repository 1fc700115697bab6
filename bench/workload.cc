/*
 * Turns ZIP records into a repeatable list of questions for one query kind. MakeWorkload seeds one
 * Draw, summarises the records in a DataShape when misses are wanted, puts the misses first and
 * the hits after them, then shuffles questions and miss flags together. The helpers share that
 * Draw by reference, so the number and order of draws decide the outcome: adding or moving one
 * changes the workload for a given seed.
 */
#include "workload.h"

#include <cassert>
#include <cstdio>
#include <random>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace qvx::bench {
namespace {

// Draws from a 64-bit generator whose sequence is fixed by the standard; the
// reduction to a range is done here, so the workload is the same with every
// standard library.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  std::size_t Below(std::size_t bound) {
    assert(bound > 0);
    // The result lies in 0 to bound - 1. The remainder slightly favours small values, which is
    // negligible for bounds far below 2^64.
    return static_cast<std::size_t>(engine_() % bound);
  }

 private:
  std::mt19937_64 engine_;
};

// What the generators of misses need to know about the data.
struct DataShape {
  std::unordered_set<std::string> zips;
  std::unordered_map<std::string, std::set<std::string>> statesOfCity;  // upper-case city
  std::vector<std::string> states;                                      // distinct, sorted
};

// Cities and states are folded to upper case because the miss generators look them up that way;
// ZIP codes stay as text. The ordered set makes the state list independent of record order, and
// the unordered containers are only looked up, not iterated, so their order cannot reach the
// workload.
DataShape ShapeOf(const std::vector<ZipRecord>& records) {
  DataShape shape;
  std::set<std::string> states;
  for (const ZipRecord& record : records) {
    shape.zips.insert(record.zip);
    shape.statesOfCity[UpperCase(record.city)].insert(UpperCase(record.state));
    states.insert(UpperCase(record.state));
  }
  shape.states.assign(states.begin(), states.end());
  return shape;
}

std::string MissingZip(const DataShape& shape, Draw& draw) {
  for (;;) {
    char text[8];
    // Zero padding matches the five-digit text form: a draw of 501 becomes "00501". The loop ends
    // only if some five-digit code is unused.
    std::snprintf(text, sizeof text, "%05zu", draw.Below(100000));
    if (shape.zips.count(text) == 0) return text;
  }
}

// A record's city with a state that has no city of that name.
Question MissingCityOfState(const std::vector<ZipRecord>& records, const DataShape& shape,
                            Draw& draw) {
  for (;;) {
    const ZipRecord& record = records[draw.Below(records.size())];
    const std::set<std::string>& has = shape.statesOfCity.at(UpperCase(record.city));
    // A city found in every state can give no miss, and the inner loop would never end for it, so
    // another record is drawn. With states IL and MO, a city in both is skipped, while one only in
    // MO is paired with IL.
    if (has.size() == shape.states.size()) continue;
    for (;;) {
      const std::string& state = shape.states[draw.Below(shape.states.size())];
      if (has.count(state) == 0) return {record.city, state};
    }
  }
}

// A record's city with one letter replaced so that no record has the name.
std::string MissingCity(const std::vector<ZipRecord>& records, const DataShape& shape, Draw& draw) {
  for (;;) {
    std::string city = records[draw.Below(records.size())].city;
    // Needs a city name that is not empty, as Below takes no zero bound.
    const std::size_t at = draw.Below(city.size());
    const char c = city[at];
    const bool lower = c >= 'a' && c <= 'z';
    // Spaces, punctuation and non-ASCII bytes are not replaced; the search starts again with a new
    // record.
    if (!lower && !(c >= 'A' && c <= 'Z')) continue;
    // The new letter keeps the case of the old one. It may equal the old one, but then the name is
    // still in the map and the loop tries again.
    city[at] = static_cast<char>((lower ? 'a' : 'A') + draw.Below(26));
    if (shape.statesOfCity.count(UpperCase(city)) == 0) return city;
  }
}

Question HitOf(QueryKind kind, const ZipRecord& record) {
  switch (kind) {
    case QueryKind::kCityOfZip:
    case QueryKind::kStateOfZip:
      return {record.zip, ""};
    case QueryKind::kZipsOfCity:
      return {record.city, record.state};
    case QueryKind::kZipsOfState:
      // The ZIP codes of a state are asked by the ZIP code's own state, the cities of a state by
      // the record's state. The two can differ when the file has a zip_state column.
      return {record.zipState, ""};
    case QueryKind::kCitiesOfState:
      return {record.state, ""};
    case QueryKind::kStatesOfCity:
      return {record.city, ""};
    case QueryKind::kAllStates:
      return {"", ""};
  }
  throw std::logic_error("unknown query kind");
}

// The cases here must cover the kinds for which KindHasMisses is true, since MakeWorkload relies
// on that function to decide whether to call this one.
Question MissOf(QueryKind kind, const std::vector<ZipRecord>& records, const DataShape& shape,
                Draw& draw) {
  switch (kind) {
    case QueryKind::kCityOfZip:
    case QueryKind::kStateOfZip:
      return {MissingZip(shape, draw), ""};
    case QueryKind::kZipsOfCity:
      return MissingCityOfState(records, shape, draw);
    case QueryKind::kStatesOfCity:
      return {MissingCity(records, shape, draw), ""};
    default:
      throw std::logic_error("this kind has no misses");
  }
}

}  // namespace

const char* KindId(QueryKind kind) {
  switch (kind) {
    case QueryKind::kCityOfZip:
      return "city_of_zip";
    case QueryKind::kStateOfZip:
      return "state_of_zip";
    case QueryKind::kZipsOfCity:
      return "zips_of_city";
    case QueryKind::kZipsOfState:
      return "zips_of_state";
    case QueryKind::kCitiesOfState:
      return "cities_of_state";
    case QueryKind::kStatesOfCity:
      return "states_of_city";
    case QueryKind::kAllStates:
      return "all_states";
  }
  return "unknown";
}

const char* KindLabel(QueryKind kind) {
  switch (kind) {
    case QueryKind::kCityOfZip:
      return "city of ZIP";
    case QueryKind::kStateOfZip:
      return "state of ZIP";
    case QueryKind::kZipsOfCity:
      return "ZIPs of city+state";
    case QueryKind::kZipsOfState:
      return "ZIPs of state";
    case QueryKind::kCitiesOfState:
      return "cities of state";
    case QueryKind::kStatesOfCity:
      return "states of city";
    case QueryKind::kAllStates:
      return "all states";
  }
  return "unknown";
}

bool KindHasMisses(QueryKind kind) {
  return kind == QueryKind::kCityOfZip || kind == QueryKind::kStateOfZip ||
         kind == QueryKind::kZipsOfCity || kind == QueryKind::kStatesOfCity;
}

Workload MakeWorkload(QueryKind kind, const std::vector<ZipRecord>& records, std::size_t count,
                      std::uint64_t seed) {
  assert(!records.empty());
  // Each kind draws from its own sequence, so that the city-of-ZIP and the
  // state-of-ZIP questions differ.
  Draw draw(seed * 31 + static_cast<std::uint64_t>(kind));
  Workload workload{kind, {}, {}};
  workload.questions.reserve(count);
  workload.isMiss.assign(count, false);
  // Integer division rounds down: 25 questions hold 2 misses, 9 hold none.
  const std::size_t misses = KindHasMisses(kind) ? count / 10 : 0;
  // The summary copies texts from every record, so it is built only when a miss will be drawn.
  const DataShape shape = misses > 0 ? ShapeOf(records) : DataShape{};
  for (std::size_t i = 0; i < count; ++i) {
    if (i < misses) {
      workload.questions.push_back(MissOf(kind, records, shape, draw));
      workload.isMiss[i] = true;
    } else {
      workload.questions.push_back(HitOf(kind, records[draw.Below(records.size())]));
    }
  }
  // Scatter the misses (Fisher-Yates with the same generator).
  for (std::size_t i = count; i > 1; --i) {
    // j may equal i - 1, which leaves the element in place; without that choice not every order
    // could occur.
    const std::size_t j = draw.Below(i);
    std::swap(workload.questions[i - 1], workload.questions[j]);
    // The elements of vector<bool> are proxies, not bool references, so the flags are exchanged by
    // hand. They take the same exchange as the questions to stay aligned with them.
    const bool miss = workload.isMiss[i - 1];
    workload.isMiss[i - 1] = workload.isMiss[j];
    workload.isMiss[j] = miss;
  }
  return workload;
}

}  // namespace qvx::bench
