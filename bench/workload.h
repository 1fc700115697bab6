// workload.h: the questions every backend answers, drawn from the data with a
// fixed seed so that every run and every backend sees the same workload.
#ifndef QVX_BENCH_WORKLOAD_H
#define QVX_BENCH_WORKLOAD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zip_records.h"

namespace qvx::bench {

enum class QueryKind {
  kCityOfZip,
  kStateOfZip,
  kZipsOfCity,  // the ZIP codes of a city and state
  kZipsOfState,
  kCitiesOfState,
  kStatesOfCity,
  kAllStates,
};

inline constexpr std::array<QueryKind, 7> kAllKinds = {
    QueryKind::kCityOfZip,   QueryKind::kStateOfZip,    QueryKind::kZipsOfCity,
    QueryKind::kZipsOfState, QueryKind::kCitiesOfState, QueryKind::kStatesOfCity,
    QueryKind::kAllStates};

// A short identifier ("city_of_zip") and a label for tables ("city of ZIP").
const char* KindId(QueryKind kind);
const char* KindLabel(QueryKind kind);

// True for the kinds whose workload holds misses.
bool KindHasMisses(QueryKind kind);

// The arguments of one question: a ZIP code, a city, a state code, a city and
// a state, or nothing (all states).
struct Question {
  std::string first;
  std::string second;
};

// Which questions of a workload expect no answer; kept beside the questions
// so that tests can see the share of misses without asking a backend.
struct Workload {
  QueryKind kind;
  std::vector<Question> questions;
  std::vector<bool> isMiss;
};

inline constexpr std::uint64_t kDefaultSeed = 20021213;

// count questions of one kind drawn from records: ZIP codes, cities and states
// of random records, in the case the data has them. For the kinds with misses,
// exactly count / 10 questions (in random places) ask for what the data does
// not hold: a five-digit ZIP code that no record has, a city paired with a
// state that has no city of that name, a city name with one letter changed
// that no record has. The same records, count and seed give the same workload.
// REQUIRES: records is not empty.
Workload MakeWorkload(QueryKind kind, const std::vector<ZipRecord>& records, std::size_t count,
                      std::uint64_t seed = kDefaultSeed);

}  // namespace qvx::bench

#endif  // QVX_BENCH_WORKLOAD_H
