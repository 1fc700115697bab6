// The codec model in memory and its three sections in an index file.
//
// Sections, in file order, each a bit stream (LSB first, words little-endian)
// padded with zero bits to a whole 32-bit word, with no gaps between them:
//   code table    the code table's stored form: the keys list (the symbols in
//                 ascending order, pool mode), then the values list (code i
//                 of symbol i, pool mode)
//   code tree     CodeTree's stored form (code_tree.h)
//   symbol table  the alphabet's stored form, bit-identical to the keys list
//                 at the start of the code table section; absent with the
//                 byte alphabet
// The codec block of the header names the settings and the three offsets
// (0xFFFFFFFF for an absent symbol table).
// The whole file, every region in one place: doc/format.md.
#ifndef QVX_CODEC_MODEL_SECTIONS_H
#define QVX_CODEC_MODEL_SECTIONS_H

#include <cstdint>

#include "codec/code_tree.h"
#include "codec/codec_settings.h"
#include "storage/bit_string_list.h"
#include "storage/bit_string_map.h"
#include "storage/index_header.h"
#include "storage/stream.h"

namespace qvx::internal {

// Largest maxKeyLength a loaded model may ask for: each coder keeps a
// previous-text buffer of that size.
inline constexpr std::uint32_t kMaxModelKeyLength = 0xFFFF;

// Words of the buffer the sections are written through and read through.
inline constexpr std::uint32_t kStoreWords = 16;
inline constexpr std::uint32_t kLoadWords = 64;

// Everything a name codec needs to code and decode key texts. Unchanged after
// it is built or loaded.
struct CodecModel {
  CodecSettings settings;
  BitStringMap codeTable;
  CodeTree codeTree;
  BitStringList symbolTable;  // empty with the byte alphabet
};

// Writes the three sections at the stream's position through a 16-word
// buffer and fills block. alphabet is stored as the symbol table unless
// settings.byteAlphabet is 1. On a failure the buffers are aborted (which
// aborts the stream) and the failure is passed on: FileError, FormatError or
// MemoryError. REQUIRES: the stream is open for writing.
void storeModelSections(Stream& stream, const CodecSettings& settings,
                        const BitStringMap& codeTable, const CodeTree& codeTree,
                        const BitStringTable& alphabet, CodecDescriptor& block);

// Reads the model that block names from stream into model, through a 64-word
// buffer that does not own or finish the stream. Raises FormatError when a
// setting is not one this codec can hold (repeatMode or byteAlphabet above 1,
// maxKeyLength above kMaxModelKeyLength), a section cannot be reached or
// ends early, the tree is damaged (see CodeTree::load), or the tables do not
// agree with the tree: the code table must have one entry per symbol of the
// tree (256 with the byte alphabet) and the symbol table one 8-bit symbol per
// symbol. MemoryError when memory runs out. model is unusable after a failure.
void loadModelSections(const CodecDescriptor& block, Stream& stream, CodecModel& model);

}  // namespace qvx::internal

#endif  // QVX_CODEC_MODEL_SECTIONS_H
