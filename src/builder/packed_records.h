// Stages 2 and 3 of the table build: the records packed into PackedRecord
// numbers (packed_layouts.h), placed by ZIP, and taken through the fixed
// sequence of orders after order 16.
//
// The records are viewed in a fixed sequence of orders: 16, then 2, 8, 4
// (ZipsByState is taken in this order) and 2 (ZipsByCity is taken in this
// one). With the sort routine this sequence decides the order of ZIP numbers
// inside the runs of ZipsByCity and ZipsByState, so it is part of the file
// format. The packed numbers are permuted by the sort routine exactly as the
// records would be.
#ifndef QVX_BUILDER_PACKED_RECORDS_H
#define QVX_BUILDER_PACKED_RECORDS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "builder/ranked_bits.h"
#include "builder/record_array.h"
#include "builder/record_ranks.h"
#include "storage/table_layout.h"

namespace qvx::internal {

// What packRecords returns.
struct PackedRecords {
  // One PackedRecord per record, in order 16.
  std::vector<std::uint64_t> numbers;
  std::vector<std::uint32_t> zipCountByState;  // records by ZSTATE rank
  std::vector<std::uint16_t> zipCountByKey;    // records by key rank (at most 65535)
};

// What placeByZip returns: the records' ZIP numbers as a set, and for the
// i-th smallest of them its record's ZipLinks.
struct ZipPlaces {
  std::unique_ptr<RankedBits<kMaxZip + 1>> zips;
  std::vector<std::uint32_t> links;
};

// Stage 2. One packed number per record, made in place of the numbers of
// order16 (whose memory it takes over), and the size of every state's and
// city's run of ZIPs. Raises UserError when the array holds more than
// kMaxTableRecords records, cities or city keys or more than kMaxStates
// states (the link fields are 16 bits and state indexes 8 bits: such an
// array would be written with wrapped values), a zip above kMaxZip or a
// ZSTATE that is no record's CSTATE; std::bad_alloc.
// REQUIRES: ranks and order16 are what rankRecords(array) returned.
PackedRecords packRecords(const RecordArray& array, const RecordRanks& ranks,
                          std::vector<std::uint64_t> order16);

// Stage 2, continued. The records by ZIP, without a sort: a record's place
// is the number of ZIP codes below its own. Raises UserError for a ZIP code
// that two records share; std::bad_alloc.
// REQUIRES: packed holds PackedRecords.
ZipPlaces placeByZip(const std::vector<std::uint64_t>& packed);

// Stage 3. Takes packed from order 16 through orders 2 and 8 to order 4 and
// returns it; ZipsByState is taken in this order. REQUIRES: packed is in
// order 16.
std::vector<std::uint64_t> sortForZipsByState(std::vector<std::uint64_t> packed);

// The ZipsByState region: the ZIP numbers of packed, 4 bytes each, in its
// order. REQUIRES: packed is what sortForZipsByState returned.
std::vector<std::uint8_t> zipsByStateOf(const std::vector<std::uint64_t>& packed);

// Stage 3, continued. Takes packed from order 4 to order 2 and returns it;
// ZipsByCity is written in this order. REQUIRES: packed is what
// sortForZipsByState returned.
std::vector<std::uint64_t> sortForZipsByCity(std::vector<std::uint64_t> packed);

}  // namespace qvx::internal

#endif  // QVX_BUILDER_PACKED_RECORDS_H
