// RecordCheck: what an index build accepts of its data source and date
// (stored_text.h), and the report of what it refuses.
//
// Every refusal is reported to the progress sink as one ProgressInfo whose
// text begins with kRefusedPrefix (qvxconv.h) and says what is refused and
// why, before UserError is raised (the build then returns CreateFailed). A
// record is named by its number in the pass (from 1) and its texts as the
// source gave them, with bytes outside 0x20 to 0x7E written as \xNN and long
// texts cut; the record refused is always the one the source delivered last.
#ifndef QVX_BUILDER_RECORD_CHECK_H
#define QVX_BUILDER_RECORD_CHECK_H

#include <bitset>
#include <cstdint>
#include <string>

#include "qvxconv.h"
#include "storage/table_layout.h"

namespace qvx::internal {

class RecordCheck {
 public:
  // progress may be null (nothing is reported); total is RecordCount.
  RecordCheck(ProgressSink* progress, std::uint32_t total) : progress_(progress), total_(total) {}

  // Refuses a date that is not a calendar day of the years 1 to 9999.
  void requireDate(const DataDate& date) const;

  // Checks a record of the first pass: city and state present and
  // acceptable. Remembers the state, for requireLoaded. normalizedCity gets
  // the normalized city (its capacity is kept from call to call).
  void requireScanned(std::uint32_t number, const char* cityState, const char* city,
                      std::string& normalizedCity);

  // Checks a record of the second pass: every text present, the ZIP code
  // five digits, both states two letters, the ZIP code's state the state
  // of some city of the first pass, the city acceptable. normalizedCity as
  // above.
  void requireLoaded(std::uint32_t number, const char* zipState, const char* cityState,
                     const char* city, const char* zip5, std::string& normalizedCity) const;

  // Checks that the ZIP code of a record of the second pass that passed
  // requireLoaded was not met before in the pass, and returns its number.
  std::uint32_t requireNewZip(std::uint32_t number, const char* zip5, const char* city,
                              const char* cityState);

  // Reports that record number (its texts, any of them null) is refused
  // for reason, and raises UserError.
  [[noreturn]] void refuseRecord(std::uint32_t number, const char* zip5, const char* city,
                                 const char* cityState, const std::string& reason) const;

  // Reports that the source is refused for reason, and raises UserError.
  [[noreturn]] void refuseSource(const std::string& reason) const;

 private:
  void requireCity(std::uint32_t number, const char* zip5, const char* city, const char* cityState,
                   std::string& normalizedCity) const;
  [[noreturn]] void refuse(const std::string& text, std::uint32_t number) const;

  ProgressSink* progress_;
  std::uint32_t total_;
  std::bitset<26 * 26> cityStates_;  // the upper-cased states of the first pass
  std::bitset<kMaxZip + 1> zips_;    // the ZIP numbers of the second pass
};

}  // namespace qvx::internal

#endif  // QVX_BUILDER_RECORD_CHECK_H
