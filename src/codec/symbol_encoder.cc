#include "codec/symbol_encoder.h"

namespace qvx::internal {
namespace {

// Whether keys are 8-bit symbols in strictly ascending order, as the code
// table of every loaded model is (loadModelSections refuses any other): then
// symbol keys[i] has value i, and no byte needs a search.
bool ascendingBytes(const BitStringList& keys) {
  for (std::uint32_t i = 0; i < keys.count(); ++i) {
    if (keys.lengthOf(i) != 8) return false;
    if (i > 0 && *keys.entryData(i - 1, nullptr) >= *keys.entryData(i, nullptr)) return false;
  }
  return true;
}

}  // namespace

void SymbolEncoder::setCode(std::uint8_t byte, const BitStringList& values, std::uint32_t index) {
  SymbolCode& code = codes_[byte];
  code.bits = values.entryData(index, &code.length);
  present_[byte / 32] |= 1u << (byte % 32);
  if (code.length <= SymbolCode::kPackedBits) {
    for (std::uint32_t j = 0; j < code.length; ++j) {
      code.packed |= static_cast<std::uint32_t>((code.bits[j / 8] >> (j % 8)) & 1u) << j;
    }
  }
}

void SymbolEncoder::bind(const BitStringMap& codeTable, bool byteAlphabet) {
  const BitStringList& values = codeTable.values();
  const SortedBitStringList& keys = codeTable.keys();
  for (SymbolCode& code : codes_) code = SymbolCode{};
  for (std::uint32_t& word : present_) word = 0;
  if (byteAlphabet) {
    for (std::uint32_t b = 0; b < 256 && b < values.count(); ++b) {
      setCode(static_cast<std::uint8_t>(b), values, b);
    }
  } else if (ascendingBytes(keys)) {
    for (std::uint32_t i = 0; i < keys.count(); ++i)
      setCode(*keys.entryData(i, nullptr), values, i);
  } else {
    // Any other table: each byte value looked up on its own.
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint8_t symbol = static_cast<std::uint8_t>(b);
      std::uint32_t index = 0;
      if (codeTable.count() != 0 && keys.find(&symbol, 8, &index)) setCode(symbol, values, index);
    }
  }
}

}  // namespace qvx::internal
