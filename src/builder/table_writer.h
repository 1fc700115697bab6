// Stage 5 of the table build: the regions that follow the codec model,
// written from the products of the stages before.
//
// Regions, one function each, written in this order (build_sequence.cc) and
// each right after the one before it, at the position the stream reports
// just before it; a region held in memory goes in one write, one made here
// from the ranks in pieces of up to 64 KB:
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
//
// Each function returns where its region begins and how many records it
// holds, for the header. A function that takes a product by value is its
// last reader and frees it. All raise what the stream raises, and
// std::bad_alloc.
#ifndef QVX_BUILDER_TABLE_WRITER_H
#define QVX_BUILDER_TABLE_WRITER_H

#include <cstdint>
#include <vector>

#include "builder/packed_records.h"
#include "builder/record_ranks.h"
#include "storage/stream.h"

namespace qvx::internal {

// Where a region was written.
struct Region {
  std::uint32_t offset = 0;
  std::uint32_t count = 0;  // records (256 for a directory)
};

// REQUIRES: places is what placeByZip returned.
Region writeZipDirectory(Stream& stream, const ZipPlaces& places);
// REQUIRES: ranks is what rankRecords returned.
Region writeCityKeyDirectory(Stream& stream, const RecordRanks& ranks);
// City index and state index of each ZIP record from its ZipLinks.
Region writeZipTable(Stream& stream, ZipPlaces places);
// City record r: the key of rank r, its state, and its run of ZipsByCity,
// which holds the runs of the keys in rank order. REQUIRES: zipCountByKey is
// packRecords's count by key rank.
Region writeCityTable(Stream& stream, const RecordRanks& ranks,
                      std::vector<std::uint16_t> zipCountByKey);
// REQUIRES: states is what linkStates returned.
Region writeStateTable(Stream& stream, std::vector<std::uint8_t> states);
// REQUIRES: packed is what sortForZipsByCity returned.
Region writeZipsByCity(Stream& stream, std::vector<std::uint64_t> packed);
// REQUIRES: zipsByState is what zipsByStateOf returned.
Region writeZipsByState(Stream& stream, std::vector<std::uint8_t> zipsByState);
// One city key per (key, CSTATE) pair, in the pairs' order: by CSTATE.
Region writeCityKeyTable(Stream& stream, const RecordRanks& ranks);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_TABLE_WRITER_H
