#include "codec/model_sections.h"

#include "common/failure.h"
#include "storage/bit_stream.h"
#include "storage/word_buffer.h"

namespace qvx::internal {

namespace {

// Ends a section: its last word is zero-padded and everything reaches the
// stream; the next section starts on a fresh word.
void endSection(BitStream& bits, WordBuffer& words) {
  bits.flush();
  bits.reset();
  words.reset();
}

// Positions the read buffers on the first bit of the section at offset.
void startSection(Stream& stream, std::uint32_t offset, BitStream& bits, WordBuffer& words) {
  stream.seekAbsolute(offset);
  words.reset();
  bits.reset();
}

}  // namespace

void storeModelSections(Stream& stream, const CodecSettings& settings,
                        const BitStringMap& codeTable, const CodeTree& codeTree,
                        const BitStringTable& alphabet, CodecDescriptor& block) {
  WordBuffer words(Direction::Write);
  BitStream bits(Direction::Write);
  words.attach(kStoreWords, stream);
  bits.attach(words);
  try {
    CodecDescriptor written;
    written.repeatMode = settings.repeatMode;
    written.byteAlphabet = settings.byteAlphabet;
    written.maxKeyLength = settings.maxKeyLength;

    written.codeTableOffset = stream.tell();
    codeTable.store(bits);
    endSection(bits, words);

    written.codeTreeOffset = stream.tell();
    codeTree.store(bits);
    endSection(bits, words);

    if (settings.byteAlphabet != 0) {
      written.symbolTableOffset = kNoSection;
    } else {
      written.symbolTableOffset = stream.tell();
      alphabet.store(bits);
      bits.flush();
    }
    bits.close();
    words.close();
    block = written;
  } catch (...) {
    bits.abort();  // passes down to the word buffer and the stream
    throw;
  }
}

void loadModelSections(const CodecDescriptor& block, Stream& stream, CodecModel& model) {
  if (block.repeatMode > 1 || block.byteAlphabet > 1 || block.maxKeyLength > kMaxModelKeyLength) {
    throw FormatError("codec settings out of range");
  }
  model.settings.repeatMode = block.repeatMode;
  model.settings.byteAlphabet = block.byteAlphabet;
  model.settings.maxKeyLength = block.maxKeyLength;

  // The stream belongs to the caller: a passive buffer never finishes it.
  PassiveWordBuffer words(Direction::Read);
  BitStream bits(Direction::Read);
  words.attach(kLoadWords, stream);
  bits.attach(words);

  startSection(stream, block.codeTableOffset, bits, words);
  model.codeTable.load(bits);

  startSection(stream, block.codeTreeOffset, bits, words);
  model.codeTree.load(bits);

  const std::uint32_t n = model.codeTree.symbolCount();
  const bool byteAlphabet = block.byteAlphabet != 0;
  // The encoder finds codes by index (byte alphabet) or by symbol; either way
  // every symbol of the tree needs exactly one code.
  if (model.codeTable.count() != n || model.codeTable.values().count() != n ||
      (byteAlphabet && n != CodeTree::kMaxSymbols)) {
    throw FormatError("code table disagrees with code tree");
  }

  model.symbolTable.clear();
  if (!byteAlphabet) {
    startSection(stream, block.symbolTableOffset, bits, words);
    model.symbolTable.load(bits);
    if (model.symbolTable.count() != n) throw FormatError("symbol table disagrees with code tree");
    // The creator stores the code table's symbols again, one byte each, in
    // ascending order: a table that differs from them is damaged.
    for (std::uint32_t i = 0; i < n; ++i) {
      if (model.symbolTable.lengthOf(i) != 8) throw FormatError("symbol is not one byte");
      const std::uint8_t symbol = *model.symbolTable.entryData(i, nullptr);
      if (i > 0 && *model.symbolTable.entryData(i - 1, nullptr) >= symbol) {
        throw FormatError("symbols out of order");
      }
      if (model.codeTable.keys().lengthOf(i) != 8 ||
          *model.codeTable.keys().entryData(i, nullptr) != symbol) {
        throw FormatError("symbol table disagrees with code table");
      }
    }
  }
}

}  // namespace qvx::internal
