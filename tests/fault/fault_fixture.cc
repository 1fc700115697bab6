/*
 * Loads slices of the bundled CSV file and builds indexes through the exported creator, which is
 * given no FaultyOpener, so preparing a fixture uses up no failure point.
 */
#include "fault_fixture.h"

#include "qvxconv.h"

namespace qvx::internal::fault {

std::vector<SourceRecord> bundledSlice(std::size_t step) {
  return qvx::fuzz::loadBundledSlice(std::string(QVX_DATA_DIR) + "/us-zipcodes.csv", step);
}

std::int32_t buildIndex(const std::vector<SourceRecord>& records, const std::string& path) {
  qvx::IndexCreator* creator = nullptr;
  // Callers then have a single kind of result to check.
  if (OpenQVXIDXCreator(&creator) != qvx::ResultOk) return qvx::CreateFailed;
  qvx::fuzz::VectorSource source(records);
  const qvx::DataDate date{2, 3, 2021};
  const std::int32_t rc = creator->CreateIndex(&source, &date, path.c_str(), nullptr, nullptr);
  delete creator;
  return rc;
}

}  // namespace qvx::internal::fault
