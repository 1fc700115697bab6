// TableBuilder: writing the regions that follow the codec model.
//
// Regions, each written in one piece right after the one before it, at the
// position the stream reports just before it:
//
//   ZipDirectory       256 x 4 bytes
//   CityKeyDirectory   256 x 4 bytes
//   ZipTable           7 x n      (n records)
//   CityTable          27 x c     (c distinct keys)
//   StateRecordTable   10 x s     (s distinct CSTATE codes)
//   ZipsByCity         4 x n
//   ZipsByState        4 x n
//   CityKeyTable       22 x k     (k distinct key-and-CSTATE pairs)
//
// The record layouts are drawn in stored_records.h.
#include "builder/directory_builder.h"
#include "builder/table_builder.h"

namespace qvx::internal {
namespace {

constexpr const char* kStoring = "Storing.";

}  // namespace

bool TableBuilder::write(Stream& stream, IndexHeader& header) {
  progress(kStoring, 0);

  std::uint8_t directory[kDirectorySize];
  header.zipDirectoryOffset = stream.tell();
  buildZipDirectory(zipRecords_.get(), n_).encodeTo(directory);
  stream.write(directory, kDirectorySize);
  progress(kStoring, 12);
  if (poll()) return false;

  header.cityKeyDirectoryOffset = stream.tell();
  buildCityKeyDirectory(cityRecords_.get(), c_).encodeTo(directory);
  stream.write(directory, kDirectorySize);
  progress(kStoring, 25);
  if (poll()) return false;

  header.zipTableOffset = stream.tell();
  header.zipTableCount = n_;
  stream.write(zipRecords_.get(), n_ * kZipRecordSize);
  progress(kStoring, 37);
  if (poll()) return false;

  header.cityTableOffset = stream.tell();
  header.cityTableCount = c_;
  stream.write(cityRecords_.get(), c_ * kCityRecordSize);
  progress(kStoring, 50);
  if (poll()) return false;

  header.stateTableOffset = stream.tell();
  header.stateTableCount = s_;
  stream.write(stateRecords_.get(), s_ * kStateRecordSize);
  progress(kStoring, 62);
  if (poll()) return false;

  header.zipsByCityOffset = stream.tell();
  header.zipsByCityCount = n_;
  stream.write(zipsByCity_.get(), n_ * kZipListEntrySize);
  progress(kStoring, 75);
  if (poll()) return false;

  header.zipsByStateOffset = stream.tell();
  header.zipsByStateCount = n_;
  stream.write(zipsByState_.get(), n_ * kZipListEntrySize);
  progress(kStoring, 87);
  if (poll()) return false;

  header.cityKeyTableOffset = stream.tell();
  header.cityKeyTableCount = k_;
  stream.write(cityKeys_.get(), k_ * kCityKeyEntrySize);
  progress(kStoring, 100);
  return !poll();
}

}  // namespace qvx::internal
