// NameCodec: turns a city name plus a state code into a 22-byte coded key and
// back, with the static Huffman model stored in the index file.
//
// Every operation, expandKey included, changes the codec's state (the open
// side, previous texts, work buffers): one caller at a time.
#ifndef QVX_CODEC_NAME_CODEC_H
#define QVX_CODEC_NAME_CODEC_H

#include <cstdint>
#include <memory>

#include "storage/index_header.h"
#include "storage/stream.h"
#include "storage/table_layout.h"

namespace qvx::internal {

// A coded key is kCodedKeySize (22) bytes (storage/table_layout.h): the coded
// words (at most 20 bytes), then zero bytes.
// cityOut of expandKey must hold this many bytes.
inline constexpr std::uint32_t kExpandedCitySize = 257;

class TextCodec;

class NameCodec {
 public:
  NameCodec();
  NameCodec(const NameCodec&) = delete;
  NameCodec& operator=(const NameCodec&) = delete;
  ~NameCodec();

  // Codes city followed by at most two characters of state, upper-cased.
  // Returns 1 with out holding the coded key, or 0 when the coded form is
  // longer than 22 bytes (out unchanged). REQUIRES: loadModel succeeded;
  // city and state are zero-terminated (either may be empty).
  int compressKey(const char* city, const char* state, std::uint8_t out[kCodedKeySize]);

  // Expands a coded key. Returns 1 when it gives a text of 3 to 258
  // characters: cityOut (kExpandedCitySize bytes) gets all but the last two,
  // zero-terminated, and stateOut (3 bytes, may be null) the last two and a
  // zero. Returns 0 and writes nothing otherwise, also for damaged keys.
  int expandKey(const std::uint8_t coded[kCodedKeySize], char* cityOut, char* stateOut);

  // The bits that every stored key of this city begins with, whatever its
  // state: the repeat bit and the codes of the upper-cased city, without the
  // end symbol, LSB first, zero-padded. Returns 1 with prefix (kCodedKeySize
  // bytes) and bitCount written, or 0 when they do not fit a coded key.
  // REQUIRES: loadModel succeeded; city is zero-terminated.
  int compressCityPrefix(const char* city, std::uint8_t prefix[kCodedKeySize],
                         std::uint32_t& bitCount);

  // 1 when every byte of text, upper-cased, has a code in the model, else
  // 0 (also without a model). compressKey and compressCityPrefix code a byte
  // without one as nothing, so a text holding one shares its coded form with
  // the text without it. REQUIRES: text is zero-terminated.
  int codesEveryByte(const char* text) const;

  // Reads the model from the sections that the codec block names. Raises
  // FormatError when a section is damaged or cannot be reached, MemoryError
  // when memory runs out; the codec is then unusable.
  void loadModel(const CodecDescriptor& block, Stream& stream);

 private:
  bool hasModel() const;

  // Made by the first loadModel: its tables are the bulk of a converter's
  // memory, and an index whose header or tables are refused never needs it.
  std::unique_ptr<TextCodec> engine_;
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_NAME_CODEC_H
