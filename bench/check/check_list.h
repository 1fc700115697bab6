// check_list.h: the address list of the check benchmark, generated with a
// fixed seed from the ZIP code records, with the fault that each row carries,
// and the judge of a checker's answer on a row against that fault.
//
// Faults, per row: 5 % a misspelled city (one letter inserted, dropped,
// changed or swapped with its neighbour, in a city of six letters or more),
// 2 % an abbreviation (SAINT, SAINTE, FORT, MOUNT, POINT written ST., ST, STE,
// FT, MT, PT), 2 % a ZIP+4 code, 2 % another state than the ZIP code's, 1 % a
// ZIP code that does not exist; the rest are right. Every row's city and
// state are in upper, lower or the data's own case at random.
#ifndef QVX_BENCH_CHECK_CHECK_LIST_H
#define QVX_BENCH_CHECK_CHECK_LIST_H

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "zip_records.h"

namespace qvx::bench {

enum class Fault : std::uint8_t {
  kNone,
  kMisspelled,
  kAbbreviated,
  kZipPlus4,
  kWrongState,
  kUnknownZip
};
inline constexpr int kFaultKinds = 6;
const char* FaultName(Fault fault);

// What the generator put in one row: the record it comes from and its fault.
struct RowTruth {
  std::uint32_t record;
  Fault fault;
};

// Writes a header (id,zip,city,state,note) and `rows` rows to out; returns
// each row's truth. The same records and seed give the same file.
std::vector<RowTruth> WriteCheckList(const std::vector<ZipRecord>& records, std::size_t rows,
                                     std::uint64_t seed, std::ostream& out);

// A checker's answer on one row, as its output columns hold it.
struct RowAnswer {
  std::string_view status, reason, cityExpected, stateExpected, suggestion;
};

enum class Judgement {
  kRight,     // the verdict the fault calls for, with the right correction
  kDeclined,  // invalid where a fix was possible, naming the right place
  kWrong,     // anything else: a wrong verdict or a wrong correction
};

Judgement JudgeRow(const RowTruth& truth, const ZipRecord& record, const RowAnswer& answer);

}  // namespace qvx::bench

#endif  // QVX_BENCH_CHECK_CHECK_LIST_H
