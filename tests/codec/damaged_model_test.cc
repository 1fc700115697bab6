// Loading damaged models: every damage is a FormatError (never a read or a
// write outside a table), and a decode walk ends even on a tree whose child
// numbers form a cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec/name_codec.h"
#include "codec_test_support.h"
#include "storage/bit_stream.h"
#include "storage/bit_string_list.h"
#include "storage/word_buffer.h"

namespace qvx::internal {
namespace {

using testing::Bytes;
using testing::StoredModel;
using testing::trainModel;

// Writes the low `width` bits of value at bit offset `bit` of a section.
void setBits(Bytes& file, std::uint32_t sectionOffset, std::uint32_t bit, std::uint32_t width,
             std::uint32_t value) {
  for (std::uint32_t i = 0; i < width; ++i) {
    std::uint8_t& byte = file[sectionOffset + (bit + i) / 8];
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << ((bit + i) % 8));
    byte = static_cast<std::uint8_t>(((value >> i) & 1) ? (byte | mask) : (byte & ~mask));
  }
}

void expectFormatError(const StoredModel& model, const std::string& what) {
  NameCodec codec;
  testing::VectorStream stream(model.file);
  EXPECT_THROW(codec.loadModel(model.block, stream), FormatError) << what;
  // The codec is then unusable, and says so instead of coding.
  std::uint8_t key[kCodedKeySize];
  EXPECT_EQ(codec.compressKey("AB", "", key), 0) << what;
}

// A model file assembled from the sections of other models.
StoredModel assemble(const Bytes& codeTable, const Bytes& codeTree, const Bytes& symbolTable) {
  StoredModel model;
  model.file.assign(kIndexHeaderSize, 0);
  model.block.repeatMode = 1;
  model.block.maxKeyLength = 256;
  model.block.codeTableOffset = static_cast<std::uint32_t>(model.file.size());
  model.file.insert(model.file.end(), codeTable.begin(), codeTable.end());
  model.block.codeTreeOffset = static_cast<std::uint32_t>(model.file.size());
  model.file.insert(model.file.end(), codeTree.begin(), codeTree.end());
  model.block.symbolTableOffset = static_cast<std::uint32_t>(model.file.size());
  model.file.insert(model.file.end(), symbolTable.begin(), symbolTable.end());
  return model;
}

class DamagedModel : public ::testing::Test {
 protected:
  // n = 4, nodeBits 3, symbolBits 3: node pairs from bit 64, leaves from 82.
  const StoredModel good_ = trainModel({"AAB", "AC"});
};

TEST_F(DamagedModel, TheUndamagedModelLoads) {
  NameCodec codec;
  testing::VectorStream stream(good_.file);
  EXPECT_NO_THROW(codec.loadModel(good_.block, stream));
}

TEST_F(DamagedModel, EveryTruncationIsAFormatError) {
  for (std::size_t size = 0; size < good_.file.size(); ++size) {
    StoredModel cut = good_;
    cut.file.resize(size);
    expectFormatError(cut, "cut to " + std::to_string(size) + " bytes");
  }
}

TEST_F(DamagedModel, OutOfRangeFieldsAreFormatErrors) {
  const std::uint32_t tree = good_.block.codeTreeOffset;
  struct Case {
    const char* what;
    std::function<void(StoredModel&)> damage;
  } cases[] = {
      {"n = 0", [&](StoredModel& m) { setBits(m.file, tree, 0, 32, 0); }},
      {"n = 300",
       [&](StoredModel& m) {
         setBits(m.file, tree, 0, 32, 300);
         setBits(m.file, tree, 32, 32, 9);
       }},
      {"n = 2^32 - 1", [&](StoredModel& m) { setBits(m.file, tree, 0, 32, 0xFFFFFFFF); }},
      {"symbolBits 4 for n = 4", [&](StoredModel& m) { setBits(m.file, tree, 32, 32, 4); }},
      {"child 7 above 2n - 2", [&](StoredModel& m) { setBits(m.file, tree, 64, 3, 7); }},
      {"last child 7", [&](StoredModel& m) { setBits(m.file, tree, 64 + 15, 3, 7); }},
      {"leaf symbol 4 of 4", [&](StoredModel& m) { setBits(m.file, tree, 82, 3, 4); }},
      {"repeatMode 2", [&](StoredModel& m) { m.block.repeatMode = 2; }},
      {"byteAlphabet 2", [&](StoredModel& m) { m.block.byteAlphabet = 2; }},
      {"byte alphabet with 4 symbols", [&](StoredModel& m) { m.block.byteAlphabet = 1; }},
      {"maxKeyLength 2^16", [&](StoredModel& m) { m.block.maxKeyLength = 0x10000; }},
      {"maxKeyLength 2^32 - 1", [&](StoredModel& m) { m.block.maxKeyLength = 0xFFFFFFFF; }},
      {"code table offset past the end",
       [&](StoredModel& m) {
         m.block.codeTableOffset = static_cast<std::uint32_t>(m.file.size());
       }},
      {"code tree offset far away", [&](StoredModel& m) { m.block.codeTreeOffset = 0x7FFFFFF0; }},
      {"no symbol table", [&](StoredModel& m) { m.block.symbolTableOffset = kNoSection; }},
      {"code table read as a tree",
       [&](StoredModel& m) { m.block.codeTreeOffset = m.block.codeTableOffset; }},
  };
  for (const Case& c : cases) {
    StoredModel damaged = good_;
    c.damage(damaged);
    expectFormatError(damaged, c.what);
  }
}

TEST_F(DamagedModel, TablesMustAgreeWithTheTree) {
  const StoredModel space = trainModel({});              // n = 2
  const StoredModel five = trainModel({"AAAB", "CCD"});  // n = 5
  expectFormatError(
      assemble(space.codeTableSection(), good_.codeTreeSection(), good_.symbolTableSection()),
      "code table of 2 symbols, tree of 4");
  expectFormatError(
      assemble(good_.codeTableSection(), good_.codeTreeSection(), five.symbolTableSection()),
      "symbol table of 5 symbols, tree of 4");
  expectFormatError(
      assemble(good_.codeTableSection(), five.codeTreeSection(), good_.symbolTableSection()),
      "tree of 5 symbols, tables of 4");
  // The parts of one model assembled again load.
  const StoredModel same =
      assemble(good_.codeTableSection(), good_.codeTreeSection(), good_.symbolTableSection());
  NameCodec codec;
  testing::VectorStream stream(same.file);
  EXPECT_NO_THROW(codec.loadModel(same.block, stream));
}

TEST_F(DamagedModel, SymbolsMustBeOneByte) {
  // Four symbols, as the tree has, but the last is two bytes long.
  BitStringList symbols;
  symbols.reset(false, 0, 1024);
  const std::uint8_t bytes[] = {0x00, 'A', 'B', 'C', 'D'};
  for (int i = 0; i < 3; ++i) symbols.add(&bytes[i], 8);
  symbols.add(&bytes[3], 16);
  testing::VectorStream section;
  WordBuffer words(Direction::Write);
  words.attach(16, section);
  BitStream bits(Direction::Write);
  bits.attach(words);
  symbols.store(bits);
  bits.flush();
  expectFormatError(assemble(good_.codeTableSection(), good_.codeTreeSection(), section.bytes()),
                    "a symbol of 16 bits");
}

TEST_F(DamagedModel, CycleInTheTreeEndsTheWalk) {
  // Node 2 = (5, 6) becomes (5, 0): the code of C (111) now leads back to
  // the root, and a run of 1 bits would walk round for ever.
  StoredModel cyclic = good_;
  setBits(cyclic.file, cyclic.block.codeTreeOffset, 64 + 15, 3, 0);
  NameCodec codec;
  testing::VectorStream stream(cyclic.file);
  ASSERT_NO_THROW(codec.loadModel(cyclic.block, stream));
  std::uint8_t key[kCodedKeySize];
  std::memset(key, 0xFF, sizeof key);
  key[0] = 0xFE;  // repeat bit 0, then 1 bits only
  char city[kExpandedCitySize];
  char state[3];
  EXPECT_EQ(codec.expandKey(key, city, state), 0);
  // Codes without C still decode.
  ASSERT_EQ(codec.compressKey("AAB", "A", key), 1);
  ASSERT_EQ(codec.expandKey(key, city, state), 1);
  EXPECT_STREQ(city, "AA");
  EXPECT_STREQ(state, "BA");
}

TEST(ModelLoading, AModelLoadsTwiceAndTheLastWins) {
  NameCodec codec;
  const StoredModel first = trainModel({"AAB", "AC"});
  const StoredModel second = trainModel({"ABC"});
  testing::VectorStream one(first.file);
  codec.loadModel(first.block, one);
  testing::VectorStream two(second.file);
  codec.loadModel(second.block, two);
  std::uint8_t key[kCodedKeySize];
  ASSERT_EQ(codec.compressKey("AB", "", key), 1);
  // 0, A 01, B 10, end 00: 0 0 1 1 0 0 0 = 0x0C.
  EXPECT_EQ(key[0], 0x0C);
}

}  // namespace
}  // namespace qvx::internal
