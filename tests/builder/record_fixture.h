// Hand-made SourceRecords for the builder's tests.
#ifndef QVX_TESTS_BUILDER_RECORD_FIXTURE_H
#define QVX_TESTS_BUILDER_RECORD_FIXTURE_H

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "builder/source_record.h"

namespace qvx::internal::testing {

using Record = std::array<std::uint8_t, kSourceRecordSize>;
using Key = std::array<std::uint8_t, kCodedKeySize>;

// A key whose first bytes are text and the rest zeros.
inline Key makeKey(const std::string& text) {
  Key key{};
  // Text longer than kCodedKeySize is cut to fit. Shorter text is copied without a terminator, and
  // the zeros set above serve as padding.
  std::memcpy(key.data(), text.data(), text.size() < kCodedKeySize ? text.size() : kCodedKeySize);
  return key;
}

// Both state arguments must point to at least kStateCodeSize readable bytes, since that many are
// copied whatever the string's length.
inline Record makeRecord(std::uint32_t zip, const std::string& key, const char* cityState,
                         const char* zipState) {
  // Starting from zeros gives any byte no field covers a fixed value, so whole records can be
  // compared with memcmp.
  Record record{};
  setRecordZip(record.data(), zip);
  const Key k = makeKey(key);
  std::memcpy(recordKey(record.data()), k.data(), kCodedKeySize);
  std::memcpy(recordCityState(record.data()), cityState, kStateCodeSize);
  std::memcpy(recordZipState(record.data()), zipState, kStateCodeSize);
  return record;
}

}  // namespace qvx::internal::testing

#endif  // QVX_TESTS_BUILDER_RECORD_FIXTURE_H
