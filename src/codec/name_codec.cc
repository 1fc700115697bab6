// Key text: the city followed by at most two characters of the state, with
// the ASCII letters a to z upper-cased and nothing else changed; no separator.
//
// Coded key (22 bytes): the coded text of the key text (text_codec.h) in whole
// 32-bit words, little-endian, zero-padded to the end of the last word (0, 4,
// 8, 12, 16 or 20 bytes), then zero bytes up to 22. A key text whose coded
// form passes 5 words (160 bits) has no coded key.
// The whole file, every region in one place: doc/format.md.
#include "codec/name_codec.h"

#include <cstring>

#include "codec/text_codec.h"
#include "common/ascii.h"
#include "storage/coding.h"

namespace qvx::internal {

namespace {

// The most bits a coded key holds: its words end at byte 20.
constexpr std::uint32_t kCodedKeyBits = 160;
constexpr std::uint32_t kCodedKeyWords = kCodedKeyBits / 32;
// Room for an expanded key text and its zero byte; a key text longer than
// kExpandedCitySize + 1 characters is refused.
constexpr std::uint32_t kExpandedTextSize = kExpandedCitySize + 3;

// Appends the upper-cased bytes of text (at most limit of them) to key at
// length. Returns false when text has more than limit bytes.
bool appendUpperCased(const char* text, std::uint32_t limit, std::uint8_t* key,
                      std::uint32_t& length) {
  if (text == nullptr) return true;
  for (std::uint32_t i = 0; text[i] != 0; ++i) {
    if (i == limit) return false;
    key[length++] = static_cast<std::uint8_t>(upperAscii(text[i]));
  }
  return true;
}

// Writes words as little-endian bytes to out, then zero bytes up to 22.
void writeCodedBytes(const std::uint32_t* words, std::uint32_t wordCount,
                     std::uint8_t out[kCodedKeySize]) {
  for (std::uint32_t i = 0; i < wordCount; ++i) encodeFixed32(out + 4 * i, words[i]);
  std::memset(out + 4 * wordCount, 0, kCodedKeySize - 4 * wordCount);
}

}  // namespace

NameCodec::NameCodec() = default;

NameCodec::~NameCodec() = default;

void NameCodec::loadModel(const CodecDescriptor& block, Stream& stream) {
  if (!engine_) engine_ = std::make_unique<TextCodec>();
  engine_->loadModel(block, stream);
}

bool NameCodec::hasModel() const { return engine_ && engine_->hasModel(); }

int NameCodec::compressKey(const char* city, const char* state, std::uint8_t out[kCodedKeySize]) {
  if (!hasModel()) return 0;
  const std::uint32_t maxLength = engine_->settings().maxKeyLength;
  std::uint8_t* key = engine_->keyText();
  std::uint32_t length = 0;
  // A key text longer than maxKeyLength could not be held as a previous text.
  if (!appendUpperCased(city, maxLength, key, length)) return 0;
  for (std::uint32_t i = 0; state != nullptr && i < 2 && state[i] != 0; ++i) {
    if (length == maxLength) return 0;
    key[length++] = static_cast<std::uint8_t>(upperAscii(state[i]));
  }
  std::uint32_t words[kCodedKeyWords];
  std::uint32_t wordCount = 0;
  if (!engine_->compressText(key, length, kCodedKeyBits, words, wordCount)) return 0;
  writeCodedBytes(words, wordCount, out);
  return 1;
}

int NameCodec::expandKey(const std::uint8_t coded[kCodedKeySize], char* cityOut, char* stateOut) {
  if (!hasModel()) return 0;
  std::uint8_t text[kExpandedTextSize];
  std::uint32_t length = 0;
  if (!engine_->expandBytes(coded, kCodedKeySize, text, kExpandedTextSize, length)) return 0;
  if (length < 3 || length > kExpandedCitySize + 1) return 0;
  if (stateOut != nullptr) {
    stateOut[0] = static_cast<char>(text[length - 2]);
    stateOut[1] = static_cast<char>(text[length - 1]);
    stateOut[2] = 0;
  }
  std::memcpy(cityOut, text, length - 2);
  cityOut[length - 2] = 0;
  return 1;
}

int NameCodec::codesEveryByte(const char* text) const {
  if (!hasModel()) return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!engine_->hasCode(static_cast<std::uint8_t>(upperAscii(*p)))) return 0;
  }
  return 1;
}

int NameCodec::compressCityPrefix(const char* city, std::uint8_t prefix[kCodedKeySize],
                                  std::uint32_t& bitCount) {
  if (!hasModel()) return 0;
  std::uint8_t* key = engine_->keyText();
  std::uint32_t length = 0;
  if (!appendUpperCased(city, engine_->settings().maxKeyLength, key, length)) return 0;
  std::uint32_t words[kCodedKeyWords];
  std::uint32_t bits = 0;
  if (!engine_->compressPrefix(key, length, kCodedKeyBits, words, bits)) return 0;
  writeCodedBytes(words, (bits + 31) / 32, prefix);
  bitCount = bits;
  return 1;
}

}  // namespace qvx::internal
