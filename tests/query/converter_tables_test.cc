// Setting up a converter's tables from a header: what is read at once and
// what waits for the first query.
#include "query/converter_tables.h"

#include <gtest/gtest.h>

#include "common/failure.h"
#include "support/table_image.h"
#include "support/vector_stream.h"

namespace qvx::internal {
namespace {

using testing::TableImage;
using testing::VectorStream;

// Builds a small index image together with the header that describes it, then runs
// ConverterTables::setUp over it. Each offset is taken from the image just before its table is
// appended, so header and bytes agree. One test counts what setUp reads from the sound layout; the
// other spoils header fields of a fresh layout and expects a FormatError.
struct Layout {
  std::vector<std::uint8_t> bytes;
  IndexHeader header;
};

// Two directories, 3 state records, 4 city records, 5 ZIP records and the
// three lists, packed one after another from offset 100.
Layout smallLayout() {
  Layout layout;
  TableImage image;
  image.fill(100, 0);
  IndexHeader& h = layout.header;
  h.zipDirectoryOffset = image.size();
  // A directory is 256 entries of 4 bytes. Zeros are enough here, because an entry {0, 0} is an
  // empty run.
  image.fill(1024, 0);
  h.cityKeyDirectoryOffset = image.size();
  image.fill(1024, 0);
  h.zipTableOffset = image.size();
  h.zipTableCount = 5;
  image.fill(7 * 5, 0);
  h.cityTableOffset = image.size();
  h.cityTableCount = 4;
  image.fill(27 * 4, 0);
  h.stateTableOffset = image.size();
  h.stateTableCount = 3;
  // Unlike the other tables, this one needs real content: the state table is checked while it
  // loads, and codes that are not capital letters in ascending order are refused. The 8 zero bytes
  // after each code are its two empty runs.
  for (const char* code : {"AK", "CA", "NY"}) {
    image.raw(code, 2);
    image.fill(8, 0);
  }
  h.zipsByCityOffset = image.size();
  h.zipsByCityCount = 5;
  image.fill(4 * 5, 0);
  h.zipsByStateOffset = image.size();
  h.zipsByStateCount = 5;
  image.fill(4 * 5, 0);
  h.cityKeyTableOffset = image.size();
  h.cityKeyTableCount = 4;
  image.fill(22 * 4, 0);
  layout.bytes = image.bytes();
  return layout;
}

TEST(ConverterTablesTest, SetUpReadsTheDirectoriesAndTheStateTableOnly) {
  Layout layout = smallLayout();
  VectorStream stream(layout.bytes);
  ConverterTables tables;
  tables.setUp(stream, layout.header);
  EXPECT_EQ(stream.reads, 3);
  // The two directories and 3 state records of 10 bytes.
  EXPECT_EQ(stream.bytesRead, 1024u + 1024u + 30u);
  EXPECT_EQ(tables.stateTable.window().cachedCount(), 3u);
  // The record count comes from the header alone, so it is known while nothing is cached yet.
  EXPECT_EQ(tables.cityTable.window().recordCount(), 4u);
  EXPECT_EQ(tables.cityTable.window().cachedCount(), 0u);
  EXPECT_EQ(tables.zipTable.window().cachedCount(), 0u);
  EXPECT_EQ(tables.zipsByCity.window().recordCount(), 5u);
}

TEST(ConverterTablesTest, DamagedHeadersAreFormatErrors) {
  const struct {
    const char* what;
    void (*damage)(IndexHeader&, std::uint32_t fileSize);
  } cases[] = {
      {"state table past the end",
       [](IndexHeader& h, std::uint32_t size) { h.stateTableOffset = size + 10; }},
      {"state table running past the end",
       [](IndexHeader& h, std::uint32_t size) { h.stateTableOffset = size - 20; }},
      {"zip directory past the end",
       [](IndexHeader& h, std::uint32_t size) { h.zipDirectoryOffset = size; }},
      {"city directory cut short",
       [](IndexHeader& h, std::uint32_t size) { h.cityKeyDirectoryOffset = size - 1000; }},
      {"too many states", [](IndexHeader& h, std::uint32_t) { h.stateTableCount = 300; }},
      {"too many cities", [](IndexHeader& h, std::uint32_t) { h.cityTableCount = 0x10000; }},
      {"list beyond 32-bit positions",
       [](IndexHeader& h, std::uint32_t) {
         // Only 16 bytes remain below 2^32 from this offset, while 8 entries of 4 bytes need 32.
         // The lists are not read during set-up, so this has to be caught from the header's
         // numbers.
         h.zipsByStateOffset = 0xFFFFFFF0u;
         h.zipsByStateCount = 8;
       }},
  };
  for (const auto& c : cases) {
    // A new layout for each case keeps one case's damage out of the next.
    Layout layout = smallLayout();
    c.damage(layout.header, static_cast<std::uint32_t>(layout.bytes.size()));
    VectorStream stream(layout.bytes);
    ConverterTables tables;
    EXPECT_THROW(tables.setUp(stream, layout.header), FormatError) << c.what;
  }
}

}  // namespace
}  // namespace qvx::internal
