// TableBuilder: writing the regions that follow the codec model.
//
// Regions, one function each, written in this order (build_sequence.cc) and
// each right after the one before it, at the position the
// stream reports just before it; a region held in memory goes in one write,
// one made here from the ranks in pieces of up to kPieceSize bytes:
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
// The record layouts are drawn in storage/table_layout.h.
// The whole file, every region in one place: doc/format.md.
#include <algorithm>
#include <cstring>
#include <vector>

#include "builder/directory_builder.h"
#include "builder/packed_record.h"
#include "builder/table_builder.h"
#include "storage/coding.h"

namespace qvx::internal {
namespace {

constexpr std::uint32_t kPieceSize = 64 * 1024;

// Gathers the fixed-size entries of one region and writes them in pieces;
// finish writes the rest. The buffer holds a piece, or the whole region when
// that is smaller: a small index allocates and clears only what it writes.
class PieceWriter {
 public:
  PieceWriter(Stream& stream, std::uint32_t entrySize, std::uint32_t entryCount)
      : stream_(stream),
        entrySize_(entrySize),
        buffer_(static_cast<std::size_t>(std::min(entryCount, kPieceSize / entrySize)) *
                entrySize) {}

  // Room for the next entry.
  std::uint8_t* next() {
    if (used_ == buffer_.size()) finish();
    std::uint8_t* entry = buffer_.data() + used_;
    used_ += entrySize_;
    return entry;
  }

  void finish() {
    if (used_ > 0) stream_.write(buffer_.data(), static_cast<std::uint32_t>(used_));
    used_ = 0;
  }

 private:
  Stream& stream_;
  std::uint32_t entrySize_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

void TableBuilder::writeZipDirectory() {
  std::uint8_t directory[kDirectorySize];
  header_->zipDirectoryOffset = stream_->tell();
  std::uint32_t zip = 0;
  buildZipDirectory(n_, [this, &zip](std::uint32_t i) {
    zip = zips_->firstFrom(i == 0 ? 0 : zip + 1);
    return zip;
  }).encodeTo(directory);
  stream_->write(directory, kDirectorySize);
}

void TableBuilder::writeCityKeyDirectory() {
  std::uint8_t directory[kDirectorySize];
  header_->cityKeyDirectoryOffset = stream_->tell();
  buildCityKeyDirectory(c_, [this](std::uint32_t r) {
    return ranks_.pairKey(ranks_.keyPair(r))[0];
  }).encodeTo(directory);
  stream_->write(directory, kDirectorySize);
}

void TableBuilder::writeZipTable() {
  header_->zipTableOffset = stream_->tell();
  header_->zipTableCount = n_;
  PieceWriter out(*stream_, kZipRecordSize, n_);
  std::uint32_t zip = 0;
  for (std::uint32_t i = 0; i < n_; ++i) {
    zip = zips_->firstFrom(i == 0 ? 0 : zip + 1);
    const std::uint32_t links = byZip_[i];
    std::uint8_t* record = out.next();
    encodeFixed32(record + kZipRecordZip, zip);
    record[kZipRecordStateIndex] = static_cast<std::uint8_t>(links >> 16);
    encodeFixed16(record + kZipRecordCityIndex, static_cast<std::uint16_t>(links));
  }
  out.finish();
}

// City record r: the key of rank r, its state, and its run of ZipsByCity,
// which holds the runs of the keys in rank order.
void TableBuilder::writeCityTable() {
  header_->cityTableOffset = stream_->tell();
  header_->cityTableCount = c_;
  PieceWriter out(*stream_, kCityRecordSize, c_);
  std::uint32_t first = 0;
  for (std::uint32_t r = 0; r < c_; ++r) {
    const std::uint32_t p = ranks_.keyPair(r);
    std::uint8_t* city = out.next();
    std::memcpy(city + kCityRecordKey, ranks_.pairKey(p), kCodedKeySize);
    city[kCityRecordStateIndex] = static_cast<std::uint8_t>(ranks_.pairStateRank(p));
    encodeFixed16(city + kCityRecordZipFirst, static_cast<std::uint16_t>(first));
    encodeFixed16(city + kCityRecordZipCount, static_cast<std::uint16_t>(zipCountByKey_[r]));
    first += zipCountByKey_[r];
  }
  out.finish();
}

void TableBuilder::writeStateTable() {
  header_->stateTableOffset = stream_->tell();
  header_->stateTableCount = s_;
  stream_->write(stateRecords_.get(), s_ * kStateRecordSize);
}

void TableBuilder::writeZipsByCity() {
  header_->zipsByCityOffset = stream_->tell();
  header_->zipsByCityCount = n_;
  PieceWriter out(*stream_, kZipListEntrySize, n_);
  for (std::uint32_t i = 0; i < n_; ++i) encodeFixed32(out.next(), packedZip(packed_[i]));
  out.finish();
}

void TableBuilder::writeZipsByState() {
  header_->zipsByStateOffset = stream_->tell();
  header_->zipsByStateCount = n_;
  stream_->write(zipsByState_.get(), n_ * kZipListEntrySize);
}

// One city key per (key, CSTATE) pair, in the pairs' order: by CSTATE.
void TableBuilder::writeCityKeyTable() {
  header_->cityKeyTableOffset = stream_->tell();
  header_->cityKeyTableCount = k_;
  PieceWriter out(*stream_, kCodedKeySize, k_);
  for (std::uint32_t p = 0; p < k_; ++p) std::memcpy(out.next(), ranks_.pairKey(p), kCodedKeySize);
  out.finish();
}

}  // namespace qvx::internal
