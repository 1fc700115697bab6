// The index header: 100 bytes at offset 0 of every index file. All integers
// are little-endian; the fields are packed with no gaps.
//
//   offset size field
//   ------ ---- ---------------------------------------------------------
//        0    4 magic                  "QVM\0" (readers also take "QVX\0")
//        4    4 version                257; readers refuse anything above
//        8    4 zipsByStateOffset      ZipsByState, 4-byte ZIP numbers
//       12    4 zipsByStateCount
//       16    4 zipsByCityOffset       ZipsByCity, 4-byte ZIP numbers
//       20    4 zipsByCityCount
//       24    4 cityKeyTableOffset     CityKeyTable, 22-byte keys
//       28    4 cityKeyTableCount
//       32    4 zipTableOffset         ZipTable, 7-byte records
//       36    4 zipTableCount
//       40    4 cityTableOffset        CityTable, 27-byte records
//       44    4 cityTableCount
//       48    4 stateTableOffset       StateRecordTable, 10-byte records
//       52    4 stateTableCount
//       56    4 zipDirectoryOffset     256 entries {u16 first, u16 count}
//       60    4 cityKeyDirectoryOffset 256 entries {u16 first, u16 count}
//       64    4 reserved               written as stored in the object
//       68    1 day                    the data date
//       69    1 month
//       70    2 year                   in full, e.g. 2002
//       72    4 filler                 FF FF FF FF; read and discarded
//       76    4 repeatMode             --- codec block (CodecDescriptor)
//       80    4 byteAlphabet
//       84    4 maxKeyLength
//       88    4 codeTableOffset        model section 1
//       92    4 codeTreeOffset         model section 2
//       96    4 symbolTableOffset      model section 3, or FFFFFFFF if none
//
// Regions follow in this order, each right after the one before: header,
// model sections 1 to 3, ZipDirectory (1024), CityKeyDirectory (1024),
// ZipTable, CityTable, StateRecordTable, ZipsByCity, ZipsByState,
// CityKeyTable. Readers never rely on the order: every position comes from
// the header.
// The whole file, every region in one place: doc/format.md.
#include "storage/index_header.h"

#include <array>
#include <cstring>

#include "storage/coding.h"

namespace qvx::internal {

namespace {

constexpr std::uint8_t kMagic[4] = {'Q', 'V', 'M', 0};
constexpr std::uint8_t kOtherMagic[4] = {'Q', 'V', 'X', 0};
constexpr std::uint32_t kFiller = 0xFFFFFFFFu;

constexpr std::uint32_t kDirectoryStart = 8;  // the fifteen words up to the date
constexpr std::uint32_t kDateStart = 68;
constexpr std::uint32_t kCodecStart = 76;

// The fifteen words from offset 8 on, in file order.
std::array<std::uint32_t*, 15> directoryWords(IndexHeader& h) {
  return {&h.zipsByStateOffset,  &h.zipsByStateCount,       &h.zipsByCityOffset, &h.zipsByCityCount,
          &h.cityKeyTableOffset, &h.cityKeyTableCount,      &h.zipTableOffset,   &h.zipTableCount,
          &h.cityTableOffset,    &h.cityTableCount,         &h.stateTableOffset, &h.stateTableCount,
          &h.zipDirectoryOffset, &h.cityKeyDirectoryOffset, &h.reserved};
}

std::array<std::uint32_t*, 6> codecWords(CodecDescriptor& c) {
  return {&c.repeatMode,      &c.byteAlphabet,   &c.maxKeyLength,
          &c.codeTableOffset, &c.codeTreeOffset, &c.symbolTableOffset};
}

}  // namespace

void IndexHeader::writeTo(Stream& stream) {
  std::memcpy(magic, kMagic, sizeof magic);
  version = kIndexVersion;

  std::uint8_t bytes[kIndexHeaderSize];
  std::memcpy(bytes, magic, 4);
  encodeFixed32(bytes + 4, version);
  std::uint8_t* p = bytes + kDirectoryStart;
  for (std::uint32_t* word : directoryWords(*this)) {
    encodeFixed32(p, *word);
    p += 4;
  }
  bytes[kDateStart] = date.day;
  bytes[kDateStart + 1] = date.month;
  encodeFixed16(bytes + kDateStart + 2, date.year);
  encodeFixed32(bytes + kDateStart + 4, kFiller);
  p = bytes + kCodecStart;
  for (std::uint32_t* word : codecWords(codec)) {
    encodeFixed32(p, *word);
    p += 4;
  }
  stream.write(bytes, kIndexHeaderSize);
}

// One read of the whole header, then the fields in file order. A field lying
// beyond the bytes the stream delivered is a short read: status 3, with the
// fields before it filled in.
HeaderStatus IndexHeader::readFrom(Stream& stream) {
  std::uint8_t bytes[kIndexHeaderSize];
  const std::uint32_t got = stream.read(bytes, kIndexHeaderSize);

  if (got < 4) return HeaderTruncated;
  std::memcpy(magic, bytes, 4);
  if (std::memcmp(magic, kMagic, 4) != 0 && std::memcmp(magic, kOtherMagic, 4) != 0) {
    return HeaderBadMagic;
  }
  if (got < 8) return HeaderTruncated;
  version = decodeFixed32(bytes + 4);
  if (version > kIndexVersion) return HeaderNewerVersion;

  std::uint32_t at = kDirectoryStart;
  for (std::uint32_t* word : directoryWords(*this)) {
    if (got < at + 4) return HeaderTruncated;
    *word = decodeFixed32(bytes + at);
    at += 4;
  }
  // The date is kept as the file holds it.
  if (got < kDateStart + 1) return HeaderTruncated;
  date.day = bytes[kDateStart];
  if (got < kDateStart + 2) return HeaderTruncated;
  date.month = bytes[kDateStart + 1];
  if (got < kDateStart + 4) return HeaderTruncated;
  date.year = decodeFixed16(bytes + kDateStart + 2);
  if (got < kCodecStart) return HeaderTruncated;  // the filler is discarded

  at = kCodecStart;
  for (std::uint32_t* word : codecWords(codec)) {
    if (got < at + 4) return HeaderTruncated;
    *word = decodeFixed32(bytes + at);
    at += 4;
  }
  return HeaderValid;
}

}  // namespace qvx::internal
