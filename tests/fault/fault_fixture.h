// What the fault-injection tests share: sources of real records and indexes
// built from them through the real file system.
#ifndef QVX_TESTS_FAULT_FAULT_FIXTURE_H
#define QVX_TESTS_FAULT_FAULT_FIXTURE_H

#include <string>
#include <vector>

#include "fuzz_support.h"

namespace qvx::internal::fault {

using qvx::fuzz::SourceRecord;

// Records of the bundled data: every step-th line, and each state once.
std::vector<SourceRecord> bundledSlice(std::size_t step);

// Builds the index of records at path with the library's own creator.
// Returns the creator's result.
std::int32_t buildIndex(const std::vector<SourceRecord>& records, const std::string& path);

}  // namespace qvx::internal::fault

#endif  // QVX_TESTS_FAULT_FAULT_FIXTURE_H
