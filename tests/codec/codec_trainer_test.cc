// The trainer's counting, code assignment and stored sections, checked
// against known bytes.
#include "codec/codec_trainer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "codec/code_assignment.h"
#include "codec/model_sections.h"
#include "codec_test_support.h"
#include "storage/file_stream.h"
#include "storage/sorted_bit_string_list.h"
#include "support/temp_dir.h"

namespace qvx::internal {
namespace {

using testing::Bytes;
using testing::hexBytes;
using testing::hexOf;
using testing::StoredModel;
using testing::trainModel;
using testing::VectorStream;

// Code of every symbol of a stored model, as '0'/'1' from the root step on,
// keyed by the symbol's character ('0' for the end symbol).
std::map<char, std::string> codesOf(const StoredModel& stored) {
  CodecModel model;
  VectorStream stream(stored.file);
  loadModelSections(stored.block, stream, model);
  std::map<char, std::string> codes;
  const BitStringMap& table = model.codeTable;
  for (std::uint32_t i = 0; i < table.count(); ++i) {
    std::uint32_t length = 0;
    const std::uint8_t* symbol = table.keys().entryData(i, &length);
    const std::uint8_t* code = table.values().entryData(i, &length);
    std::string bits;
    for (std::uint32_t j = 0; j < length; ++j) bits += ((code[j / 8] >> (j % 8)) & 1) ? '1' : '0';
    codes[symbol[0] == 0 ? '0' : static_cast<char>(symbol[0])] = bits;
  }
  return codes;
}

struct SectionCase {
  const char* name;
  std::vector<std::string> keys;
  std::map<char, std::string> codes;
  const char* codeTable;    // hex, empty: not checked
  const char* codeTree;     // hex, empty: not checked
  const char* symbolTable;  // hex, empty: not checked
};

TEST(CodecTrainer, StoresTheKnownSections) {
  const SectionCase cases[] = {
      {"AAB and AC",
       {"AAB", "AC"},
       {{'0', "10"}, {'A', "0"}, {'B', "110"}, {'C', "111"}},
       "04 02 02 00 08 02 08 01 86 08 04 A1 01 C2 00 07",
       "04 00 00 00 03 00 00 00 CC 54 23 1A",
       "04 02 02 00 08 02 08 01 86 00 00 00"},
      {"ABC",
       {"ABC"},
       {{'0', "00"}, {'A', "01"}, {'B', "10"}, {'C', "11"}},
       "04 02 02 00 08 02 08 01 86 08 04 01 80 80 00 03",
       "04 00 00 00 03 00 00 00 4A 3D 22 1A",
       "04 02 02 00 08 02 08 01 86 00 00 00"},
      {"no key: the one-space model",
       {},
       {{'0', "0"}, {' ', "1"}},
       "02 01 02 00 00 11 08 02 80 00 00 00",
       "02 00 00 00 02 00 00 00 49 00 00 00",
       "02 01 02 00 00 01 00 00"},
      {"only empty keys: the one-space model too",
       {"", "", ""},
       {{'0', "0"}, {' ', "1"}},
       "02 01 02 00 00 11 08 02 80 00 00 00",
       "02 00 00 00 02 00 00 00 49 00 00 00",
       "02 01 02 00 00 01 00 00"},
      {"AAAB and CCD",
       {"AAAB", "CCD"},
       {{'0', "00"}, {'A', "11"}, {'B', "100"}, {'C', "01"}, {'D', "101"}},
       "",
       "",
       ""},
      {"AB, AB, C: the repeated key counts once",
       {"AB", "AB", "C"},
       {{'0', "11"}, {'A', "00"}, {'B', "01"}, {'C', "10"}},
       "",
       "",
       ""},
      {"A, B, A counts A twice",
       {"A", "B", "A"},
       // counts 00:3, A:2, B:1: node 1 = (B, A), root = (end, node 1)
       {{'0', "0"}, {'A', "11"}, {'B', "10"}},
       "",
       "",
       ""},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredModel stored = trainModel(c.keys);
    EXPECT_EQ(codesOf(stored), c.codes);
    EXPECT_EQ(stored.block.repeatMode, 1u);
    EXPECT_EQ(stored.block.byteAlphabet, 0u);
    EXPECT_EQ(stored.block.maxKeyLength, 256u);
    EXPECT_EQ(stored.block.codeTableOffset, kIndexHeaderSize);
    if (*c.codeTable != 0) {
      EXPECT_EQ(hexOf(stored.codeTableSection()), c.codeTable);
    }
    if (*c.codeTree != 0) {
      EXPECT_EQ(hexOf(stored.codeTreeSection()), c.codeTree);
    }
    if (*c.symbolTable != 0) {
      EXPECT_EQ(hexOf(stored.symbolTableSection()), c.symbolTable);
    }
    // The symbol table is the keys list at the start of the code table.
    const Bytes table = stored.codeTableSection();
    const Bytes symbols = stored.symbolTableSection();
    ASSERT_LE(symbols.size(), table.size());
    const std::uint32_t n = static_cast<std::uint32_t>(c.codes.size());
    const std::uint32_t keysBits = 6 + 1 + 6 + n * (1 + 6 + 8);
    for (std::uint32_t bit = 0; bit < symbols.size() * 8; ++bit) {
      const int expected = bit < keysBits ? (table[bit / 8] >> (bit % 8)) & 1 : 0;
      ASSERT_EQ((symbols[bit / 8] >> (bit % 8)) & 1, expected) << "bit " << bit;
    }
  }
}

TEST(CodecTrainer, SameKeysGiveIdenticalSections) {
  const std::vector<std::string> keys = {"SAINT PAULMN", "NEW YORKNY", "NEW YORKNY",
                                         "AMESIA",       "ZZYZXCA",    "SAINT PAULMN"};
  EXPECT_EQ(trainModel(keys).file, trainModel(keys).file);
  // start discards what an earlier list counted.
  CodecTrainer trainer(kIndexCodecSettings);
  trainer.start();
  trainer.addKey("SOMETHING ELSETX");
  trainer.start();
  for (const std::string& key : keys) trainer.addKey(key.c_str());
  ASSERT_EQ(trainer.finish(), 1);
  VectorStream stream;
  stream.write(Bytes(kIndexHeaderSize, 0).data(), kIndexHeaderSize);
  CodecDescriptor block;
  trainer.storeModel(stream, block);
  EXPECT_EQ(stream.bytes(), trainModel(keys).file);
}

TEST(CodecTrainer, StoresThroughAFileAndLoadsBack) {
  testing::TempDir dir("codec");
  const std::string path = dir.file("model.qvx");
  const std::vector<std::string> keys = {"SAINT PAULMN", "NEW YORKNY", "AMESIA"};
  CodecDescriptor block;
  {
    CodecTrainer trainer(kIndexCodecSettings);
    trainer.start();
    for (const std::string& key : keys) trainer.addKey(key.c_str());
    ASSERT_EQ(trainer.finish(), 1);
    FileStream writer(kWriteMode);
    writer.open(path.c_str());
    writer.write(Bytes(kIndexHeaderSize, 0).data(), kIndexHeaderSize);
    trainer.storeModel(writer, block);
    writer.close();
  }
  const StoredModel inMemory = trainModel(keys);
  EXPECT_EQ(block.codeTreeOffset, inMemory.block.codeTreeOffset);
  EXPECT_EQ(block.symbolTableOffset, inMemory.block.symbolTableOffset);
  EXPECT_EQ(testing::readBytes(path), inMemory.file);

  FileStream reader(kReadMode);
  reader.open(path.c_str());
  NameCodec codec;
  codec.loadModel(block, reader);
  std::uint8_t key[kCodedKeySize];
  ASSERT_EQ(codec.compressKey("Saint Paul", "mn", key), 1);
  char city[kExpandedCitySize];
  char state[3];
  ASSERT_EQ(codec.expandKey(key, city, state), 1);
  EXPECT_STREQ(city, "SAINT PAUL");
  EXPECT_STREQ(state, "MN");
  reader.close();
}

TEST(CodecTrainer, OneSymbolModelWithoutRepeatMode) {
  // Without the repeat rule an empty key counts its end symbol: n = 1.
  const StoredModel stored = trainModel({""}, CodecSettings{0, 0, 256});
  EXPECT_EQ((std::map<char, std::string>{{'0', ""}}), codesOf(stored));
  // n = 1, symbolBits 1, one symbol index of one bit: 65 bits in three words.
  EXPECT_EQ(hexOf(stored.codeTreeSection()), "01 00 00 00 01 00 00 00 00 00 00 00");
  // The code table's one value is the empty code: sign 0, delta 0.
  EXPECT_EQ(hexOf(stored.codeTableSection()), "81 00 02 10 00 00 00 00");
}

TEST(CodecTrainer, ByteAlphabetCodesEveryByte) {
  const StoredModel stored = trainModel({"AB", "AC"}, CodecSettings{1, 1, 256});
  EXPECT_EQ(stored.block.byteAlphabet, 1u);
  EXPECT_EQ(stored.block.symbolTableOffset, kNoSection);
  // No symbol table follows the tree.
  EXPECT_EQ(stored.block.codeTreeOffset + stored.codeTreeSection().size(), stored.file.size());
  CodecModel model;
  VectorStream stream(stored.file);
  loadModelSections(stored.block, stream, model);
  ASSERT_EQ(model.codeTable.count(), 256u);
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t length = 0;
    const std::uint8_t* symbol = model.codeTable.keys().entryData(b, &length);
    EXPECT_EQ(symbol[0], b);
    EXPECT_GT(model.codeTable.values().lengthOf(b), 0u) << b;
  }
}

TEST(CodecTrainer, SectionsFollowEachOtherOnWordBoundaries) {
  const StoredModel stored = trainModel({"SAINT PAULMN", "NEW YORKNY"});
  const CodecDescriptor& b = stored.block;
  EXPECT_EQ(b.codeTableOffset, kIndexHeaderSize);
  EXPECT_EQ(b.codeTableOffset % 4, 0u);
  EXPECT_LT(b.codeTableOffset, b.codeTreeOffset);
  EXPECT_EQ(b.codeTreeOffset % 4, 0u);
  EXPECT_LT(b.codeTreeOffset, b.symbolTableOffset);
  EXPECT_EQ(b.symbolTableOffset % 4, 0u);
  EXPECT_EQ(stored.file.size() % 4, 0u);
}

TEST(CodecTrainer, LongKeysAreCountedButNotRemembered) {
  // A key of 257 bytes does not fit the previous-key buffer. Counts decide
  // which of A and B gets the one-bit code, so the codes show what counted.
  const std::string longKey(257, 'A');
  const CodecSettings noRepeat{0, 0, 256};
  // The long key repeated counts twice, as without the repeat rule.
  const std::string heavy(300, 'B');
  EXPECT_EQ(codesOf(trainModel({longKey, longKey, heavy})),
            codesOf(trainModel({longKey, longKey, heavy}, noRepeat)));
  EXPECT_NE(codesOf(trainModel({longKey, longKey, heavy})), codesOf(trainModel({longKey, heavy})));
  // The key after a long key is compared with no key at all: B, long, B
  // counts B twice, not once as if the long key had never come.
  const std::string light(200, 'B');
  EXPECT_EQ(codesOf(trainModel({light, longKey, light})),
            codesOf(trainModel({light, longKey, light}, noRepeat)));
  EXPECT_NE(codesOf(trainModel({light, longKey, light})), codesOf(trainModel({light, longKey})));
}

TEST(CodecTrainer, RefusesSettingsNoLoaderAccepts) {
  EXPECT_THROW(CodecTrainer(CodecSettings{2, 0, 256}), UserError);
  EXPECT_THROW(CodecTrainer(CodecSettings{1, 0, 0x10000}), UserError);
}

TEST(CodeAssignment, CodesAreTreePathsAndPrefixFree) {
  SortedBitStringList alphabet;
  alphabet.reset(false, 0, 1024);
  UintArray counts;
  // Fibonacci-like counts give a deep, one-sided tree: the longest code is
  // n - 1 bits.
  const std::uint32_t weights[] = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
  for (std::uint32_t i = 0; i < 11; ++i) {
    const std::uint8_t symbol = static_cast<std::uint8_t>('a' + i);
    alphabet.insertSorted(&symbol, 8);
    counts.set(i, weights[i]);
  }
  const auto table = buildCodeTable(alphabet, counts);
  ASSERT_EQ(table->count(), 11u);
  EXPECT_EQ(table->maxValueLength(), 10u);
  std::vector<std::string> codes;
  for (std::uint32_t i = 0; i < 11; ++i) {
    std::uint32_t length = 0;
    const std::uint8_t* code = table->values().entryData(i, &length);
    std::string bits;
    for (std::uint32_t j = 0; j < length; ++j) bits += ((code[j / 8] >> (j % 8)) & 1) ? '1' : '0';
    codes.push_back(bits);
  }
  for (std::size_t a = 0; a < codes.size(); ++a) {
    for (std::size_t b = 0; b < codes.size(); ++b) {
      if (a != b) {
        EXPECT_NE(codes[b].rfind(codes[a], 0), 0u) << codes[a] << " starts " << codes[b];
      }
    }
  }
}

}  // namespace
}  // namespace qvx::internal
