/*
 * Fixes the byte layout of the index header and the status that reading it reports. sampleHeader
 * and kSampleBytes describe the same header, once as fields and once as bytes; writing the first
 * must give the second, and reading the second must give back the first. The status cases then
 * damage or shorten copies of those bytes. Reading reports damage through a HeaderStatus, not an
 * exception, and keeps what it had read before the end.
 */
#include "storage/index_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "storage/file_stream.h"
#include "storage/memory_stream.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

// Every field set to a value of its own, so that a field written at the
// wrong offset or in the wrong order shows in the bytes.
IndexHeader sampleHeader() {
  // The 14 offsets and counts hold the bytes 0x01 to 0x38. Since integers are stored low byte
  // first, 0x04030201 becomes 01 02 03 04, and the whole directory reads as one rising sequence in
  // the file.
  IndexHeader h;
  h.zipsByStateOffset = 0x04030201;
  h.zipsByStateCount = 0x08070605;
  h.zipsByCityOffset = 0x0C0B0A09;
  h.zipsByCityCount = 0x100F0E0D;
  h.cityKeyTableOffset = 0x14131211;
  h.cityKeyTableCount = 0x18171615;
  h.zipTableOffset = 0x1C1B1A19;
  h.zipTableCount = 0x201F1E1D;
  h.cityTableOffset = 0x24232221;
  h.cityTableCount = 0x28272625;
  h.stateTableOffset = 0x2C2B2A29;
  h.stateTableCount = 0x302F2E2D;
  h.zipDirectoryOffset = 0x34333231;
  h.cityKeyDirectoryOffset = 0x38373635;
  h.reserved = 0;
  // Day, month and year, in that order. The year takes two bytes in the file: 2005 is 0x07D5,
  // stored as D5 07.
  h.setDataDate(DataDate{1, 7, 2005});
  // The last offset, 0xFFFFFFFF, is the value of kNoSection, which marks an absent section.
  h.codec = CodecDescriptor{1, 0, 256, 100, 0x00000ABC, 0xFFFFFFFF};
  return h;
}

// The bytes of sampleHeader(), written out by hand.
const std::vector<std::uint8_t> kSampleBytes = {
    'Q',  'V',  'M',  0x00, 0x01, 0x01, 0x00, 0x00,  // magic, version 257
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // zipsByState
    0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,  // zipsByCity
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,  // cityKeyTable
    0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20,  // zipTable
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,  // cityTable
    0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30,  // stateTable
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38,  // the two directories
    0x00, 0x00, 0x00, 0x00,                          // reserved
    0x01, 0x07, 0xD5, 0x07,                          // 1 July 2005
    0xFF, 0xFF, 0xFF, 0xFF,                          // filler
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // repeatMode, byteAlphabet
    0x00, 0x01, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00,  // maxKeyLength, codeTableOffset
    0xBC, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // codeTreeOffset, symbolTableOffset
};

// Takes the header by non-const reference because writeTo changes it: the current magic and
// version are put into the object as well as into the file. The stream is closed before the file
// is read back.
std::vector<std::uint8_t> writtenBytes(IndexHeader& header) {
  qvx::internal::testing::TempDir dir;
  const std::string path = dir.file("header");
  FileStream stream(kWriteMode);
  stream.open(path.c_str());
  header.writeTo(stream);
  EXPECT_EQ(stream.tell(), kIndexHeaderSize);
  stream.close();
  return qvx::internal::testing::readBytes(path);
}

TEST(IndexHeader, WritesKnownBytes) {
  // If the hand-written table and the size constant disagree, comparing the bytes would mean
  // little, so the test stops here.
  ASSERT_EQ(kSampleBytes.size(), kIndexHeaderSize);
  IndexHeader header = sampleHeader();
  // Whatever magic and version the object held, the current ones are written.
  header.magic[0] = 'X';
  header.version = 3;
  EXPECT_EQ(writtenBytes(header), kSampleBytes);
  // The object itself is corrected too, so the 3 and the 'X' set above are gone after the write.
  EXPECT_EQ(header.version, kIndexVersion);
  EXPECT_EQ(header.magic[0], 'Q');
}

TEST(IndexHeader, ReadsBackEveryFieldAndTheStoredDate) {
  MemoryStream stream(kSampleBytes);
  IndexHeader read;
  ASSERT_EQ(read.readFrom(stream), HeaderValid);
  // Reading consumes exactly the header, which leaves the stream at the first byte after it.
  EXPECT_EQ(stream.tell(), kIndexHeaderSize);
  IndexHeader expected = sampleHeader();
  EXPECT_EQ(read.zipsByStateOffset, expected.zipsByStateOffset);
  EXPECT_EQ(read.cityTableCount, expected.cityTableCount);
  EXPECT_EQ(read.cityKeyDirectoryOffset, expected.cityKeyDirectoryOffset);
  EXPECT_EQ(read.date.day, 1);
  EXPECT_EQ(read.date.month, 7);
  EXPECT_EQ(read.date.year, 2005);
  EXPECT_EQ(read.codec.maxKeyLength, 256u);
  EXPECT_EQ(read.codec.codeTreeOffset, 0xABCu);
  EXPECT_EQ(read.codec.symbolTableOffset, kNoSection);
  // Written again, the header read gives the same bytes.
  EXPECT_EQ(writtenBytes(read), kSampleBytes);
}

// Describes one variation of the sample: which bytes to replace, where to cut, and the status
// expected. Magic and version are patched first and the cut comes last, so a short length can
// remove part of a patched field.
struct StatusCase {
  const char* name;
  std::size_t length;             // the first `length` bytes of the sample
  std::vector<std::uint8_t> at0;  // replaces the first bytes when not empty
  // Goes into bytes 4 to 7, low byte first; 258 becomes 02 01 00 00.
  std::uint32_t version;
  HeaderStatus status;
};

// The order of checks shows where two faults meet. Six bytes with a foreign magic give
// HeaderBadMagic, not HeaderTruncated, because the magic is judged before the version is read.
// Eight bytes with version 258 give HeaderNewerVersion, because the version is judged before the
// rest. Versions up to 257 are accepted, 0 included.
const StatusCase kStatusCases[] = {
    {"valid", 100, {}, 257, HeaderValid},
    {"other accepted magic", 100, {'Q', 'V', 'X', 0}, 257, HeaderValid},
    {"version 256", 100, {}, 256, HeaderValid},
    {"version 0", 100, {}, 0, HeaderValid},
    {"version 258", 100, {}, 258, HeaderNewerVersion},
    {"version 2^32 - 1", 100, {}, 0xFFFFFFFF, HeaderNewerVersion},
    {"magic with another fourth byte", 100, {'Q', 'V', 'M', 'X'}, 257, HeaderBadMagic},
    {"foreign magic", 100, {'P', 'K', 3, 4}, 257, HeaderBadMagic},
    {"empty file", 0, {}, 257, HeaderTruncated},
    {"3 bytes", 3, {}, 257, HeaderTruncated},
    {"ends inside the version", 6, {}, 257, HeaderTruncated},
    {"foreign magic ends inside the version", 6, {'Q', 'V', 'Y', 0}, 257, HeaderBadMagic},
    {"newer version ends after it", 8, {}, 258, HeaderNewerVersion},
    {"ends inside the directory", 40, {}, 257, HeaderTruncated},
    {"ends inside the date", 70, {}, 257, HeaderTruncated},
    {"ends inside the filler", 74, {}, 257, HeaderTruncated},
    {"ends inside the codec block", 90, {}, 257, HeaderTruncated},
    {"99 bytes", 99, {}, 257, HeaderTruncated},
};

TEST(IndexHeader, StatusOfStoredBytes) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = kSampleBytes;
    std::copy(c.at0.begin(), c.at0.end(), bytes.begin());
    bytes[4] = static_cast<std::uint8_t>(c.version);
    bytes[5] = static_cast<std::uint8_t>(c.version >> 8);
    bytes[6] = static_cast<std::uint8_t>(c.version >> 16);
    bytes[7] = static_cast<std::uint8_t>(c.version >> 24);
    // Cutting comes after patching because the writes to bytes 4 to 7 need the full 100 bytes;
    // with length 0 they would fall outside the vector.
    bytes.resize(c.length);
    MemoryStream stream(bytes);
    IndexHeader header;
    EXPECT_EQ(header.readFrom(stream), c.status);
  }
}

// A short header keeps the fields that were complete before the end.
TEST(IndexHeader, ShortReadKeepsTheFieldsBeforeTheEnd) {
  std::vector<std::uint8_t> bytes = kSampleBytes;
  // The codec block starts at byte 76 with four-byte fields, so maxKeyLength fills 84 to 87 and is
  // complete, while codeTableOffset starts at 88 and loses its last two bytes.
  bytes.resize(90);
  MemoryStream stream(bytes);
  IndexHeader header;
  ASSERT_EQ(header.readFrom(stream), HeaderTruncated);
  EXPECT_EQ(header.cityKeyDirectoryOffset, 0x38373635u);
  EXPECT_EQ(header.date.year, 2005);
  EXPECT_EQ(header.codec.maxKeyLength, 256u);
  // The partial bytes 64 00 are not kept: the field holds 0, not 100.
  EXPECT_EQ(header.codec.codeTableOffset, 0u) << "ends two bytes into this field";
}

}  // namespace
}  // namespace qvx::internal
