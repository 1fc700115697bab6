// Training: every byte of every key is counted, and one end symbol (byte 0)
// per key. The alphabet holds the distinct symbols seen, in ascending order,
// and counts[i] is the count of alphabet entry i.
//
// Repeat rule (repeatMode 1): a key equal to the key counted just before it
// is not counted, so a run of equal keys counts once; the keys A, B, A count A
// twice and A, A, B count it once. The first key is compared with the empty
// key, so an empty first key is not counted. A key longer than maxKeyLength
// cannot be held as the previous key: it is counted, and the key after it is
// compared with no key at all (it is always counted).
#include "codec/codec_trainer.h"

#include <cstring>
#include <new>

#include "codec/code_assignment.h"
#include "codec/code_tree.h"
#include "codec/model_sections.h"
#include "codec/tree_builder.h"
#include "common/failure.h"
#include "storage/bit_string_map.h"
#include "storage/byte_buffer.h"
#include "storage/sorted_bit_string_list.h"
#include "storage/uint_array.h"

namespace qvx::internal {

namespace {

constexpr std::uint32_t kAlphabetGrowStep = 1024;
constexpr std::int32_t kAbsent = -1;

}  // namespace

// The trainer proper: counts and alphabet, and the repeat rule's memory.
class TrainerState {
 public:
  explicit TrainerState(const CodecSettings& settings)
      : blockSettings(settings), trainingSettings(settings) {}

  void start();
  void addKey(const std::uint8_t* key, std::uint32_t length);
  void finish() {
    previousKey.clear();
    previousKnown = false;
  }

  // Settings written into the codec block.
  CodecSettings blockSettings;
  // Settings that start and addKey follow.
  CodecSettings trainingSettings;
  UintArray counts;                  // counts.get(i): occurrences of alphabet entry i
  SortedBitStringList alphabet;      // distinct 8-bit symbols, ascending
  ByteBuffer previousKey;            // maxKeyLength + 1 bytes in repeatMode until finish
  std::uint32_t previousLength = 0;  // bytes
  bool previousKnown = false;        // previousKey holds the key counted last
  bool keysSeen = false;             // addKey was called since start

 private:
  // Counts one byte; nearly every byte is in the alphabet already.
  void countByte(std::uint8_t byte) {
    const std::int32_t index = indexOf_[byte];
    if (index != kAbsent) [[likely]] {
      counts.add(static_cast<std::uint32_t>(index), 1);
    } else {
      addSymbol(byte);
    }
  }
  void addSymbol(std::uint8_t byte);
  void indexAlphabet();

  // Alphabet index of every byte value, kAbsent when not in the alphabet: a
  // cache of the alphabet's binary search, rebuilt when a symbol joins.
  std::int32_t indexOf_[256];
};

void TrainerState::indexAlphabet() {
  for (std::int32_t& index : indexOf_) index = kAbsent;
  for (std::uint32_t i = 0; i < alphabet.count(); ++i) {
    std::uint32_t length = 0;
    const std::uint8_t* symbol = alphabet.entryData(i, &length);
    if (length == 8) indexOf_[symbol[0]] = static_cast<std::int32_t>(i);
  }
}

void TrainerState::start() {
  // Settings a loader refuses would give a model that no index could use.
  if (trainingSettings.repeatMode > 1 || trainingSettings.byteAlphabet > 1 ||
      trainingSettings.maxKeyLength > kMaxModelKeyLength) {
    throw UserError();
  }
  keysSeen = false;
  counts.clear();
  alphabet.clear();
  alphabet.reset(false, 0, kAlphabetGrowStep);
  previousKey.clear();
  previousLength = 0;
  previousKnown = false;
  if (trainingSettings.repeatMode != 0) {
    previousKey.allocate(trainingSettings.maxKeyLength + 1);
    previousKnown = true;  // the empty key
  }
  if (trainingSettings.byteAlphabet != 0) {
    counts.resize(256, false);
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint8_t symbol = static_cast<std::uint8_t>(b);
      alphabet.insertSorted(&symbol, 8);
    }
  }
  indexAlphabet();
}

// A byte not yet in the alphabet joins it with a count of 1.
void TrainerState::addSymbol(std::uint8_t byte) {
  std::uint32_t position = 0;
  alphabet.find(&byte, 8, &position);
  // counts gains an entry of 1 at position; the entries from there move up.
  const std::uint32_t n = counts.count();
  counts.resize(n + 1, true);
  for (std::uint32_t i = n; i > position; --i) counts.set(i, counts.get(i - 1));
  counts.set(position, 1);
  alphabet.insertSorted(&byte, 8);
  indexAlphabet();
}

void TrainerState::addKey(const std::uint8_t* key, std::uint32_t length) {
  keysSeen = true;
  if (trainingSettings.repeatMode != 0) {
    if (previousKnown && length == previousLength &&
        std::memcmp(previousKey.data(), key, length) == 0) {
      return;
    }
    if (length < previousKey.size()) {
      if (length > 0) std::memcpy(previousKey.data(), key, length);
      previousKey.data()[length] = 0;
      previousLength = length;
      previousKnown = true;
    } else {
      previousKnown = false;
    }
  }
  for (std::uint32_t i = 0; i < length; ++i) countByte(key[i]);
  countByte(0);
}

CodecTrainer::CodecTrainer(const CodecSettings& settings)
    : state_(std::make_unique<TrainerState>(settings)) {
  state_->start();
}

CodecTrainer::~CodecTrainer() = default;

void CodecTrainer::start() { state_->start(); }

int CodecTrainer::addKey(const char* keyText) {
  const std::size_t length = keyText == nullptr ? 0 : std::strlen(keyText);
  // 8 * length bits must fit 32 bits, as every bit string's length does.
  if (length > 0x1FFFFFFF) throw UserError();
  state_->addKey(reinterpret_cast<const std::uint8_t*>(keyText == nullptr ? "" : keyText),
                 static_cast<std::uint32_t>(length));
  return 0;
}

int CodecTrainer::finish() {
  try {
    if (!state_->keysSeen) state_->addKey(reinterpret_cast<const std::uint8_t*>(" "), 1);
    state_->finish();
    return 1;
  } catch (const std::bad_alloc&) {
    state_->finish();
    return -1;
  }
}

void CodecTrainer::storeModel(Stream& stream, CodecDescriptor& block) {
  const SortedBitStringList* alphabet = &state_->alphabet;
  const UintList* counts = &state_->counts;
  // Only empty keys were given in repeat mode, so nothing was counted: store
  // the model of the one key made of a space, as when no key comes at all.
  SortedBitStringList spaceAlphabet;
  UintArray spaceCounts;
  if (alphabet->count() == 0) {
    spaceAlphabet.reset(false, 0, kAlphabetGrowStep);
    for (const std::uint8_t symbol : {std::uint8_t{0x00}, std::uint8_t{0x20}}) {
      spaceAlphabet.insertSorted(&symbol, 8);
    }
    spaceCounts.set(0, 1);
    spaceCounts.set(1, 1);
    alphabet = &spaceAlphabet;
    counts = &spaceCounts;
  }
  const std::unique_ptr<BitStringMap> codeTable = buildCodeTable(*alphabet, *counts);
  TreeBuilder builder;
  const std::unique_ptr<CodeTree> codeTree = builder.build(*counts);
  storeModelSections(stream, state_->blockSettings, *codeTable, *codeTree, *alphabet, block);
}

}  // namespace qvx::internal
