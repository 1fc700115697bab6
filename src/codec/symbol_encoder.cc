#include "codec/symbol_encoder.h"

namespace qvx::internal {

void SymbolEncoder::bind(const BitStringMap& codeTable, bool byteAlphabet) {
  const BitStringList& values = codeTable.values();
  for (std::uint32_t& word : present_) word = 0;
  for (std::uint32_t b = 0; b < 256; ++b) {
    SymbolCode& code = codes_[b];
    code = SymbolCode{};
    std::uint32_t index = b;
    if (byteAlphabet) {
      if (b >= values.count()) continue;
    } else {
      const std::uint8_t symbol = static_cast<std::uint8_t>(b);
      if (codeTable.count() == 0 || !codeTable.keys().find(&symbol, 8, &index)) continue;
    }
    code.bits = values.entryData(index, &code.length);
    present_[b / 32] |= 1u << (b % 32);
    if (code.length <= SymbolCode::kPackedBits) {
      for (std::uint32_t j = 0; j < code.length; ++j) {
        code.packed |= static_cast<std::uint32_t>((code.bits[j / 8] >> (j % 8)) & 1u) << j;
      }
    }
  }
}

}  // namespace qvx::internal
