// CodecTrainer: counts the symbols of every key text and stores the trained
// model as the three model sections of an index file.
//
// Calling order: start, addKey for every key, finish, storeModel.
#ifndef QVX_CODEC_CODEC_TRAINER_H
#define QVX_CODEC_CODEC_TRAINER_H

#include <cstdint>
#include <memory>

#include "codec/codec_settings.h"
#include "storage/index_header.h"
#include "storage/stream.h"

namespace qvx::internal {

class TrainerState;

class CodecTrainer {
 public:
  explicit CodecTrainer(const CodecSettings& settings);
  CodecTrainer(const CodecTrainer&) = delete;
  CodecTrainer& operator=(const CodecTrainer&) = delete;
  ~CodecTrainer();

  // Begins a new list of keys; discards all counts. Raises UserError for
  // settings that no model loader accepts (a flag above 1, maxKeyLength above
  // 65535); the constructor starts the first list and raises the same.
  void start();
  // Counts one zero-terminated key text. Raises MemoryError. In repeatMode a
  // key longer than maxKeyLength is counted but not remembered: the next key
  // is counted even when it equals it.
  int addKey(const char* keyText);
  // Ends the list. Returns 1, or -1 when memory ran out inside it: the one
  // place below the boundary that reports running out of memory by its
  // result instead of raising std::bad_alloc (its caller, the index run,
  // raises it).
  int finish();
  // Writes the model sections at the stream's position (which must be a
  // multiple of 4) and fills the codec block. Raises FileError, FormatError
  // or MemoryError.
  void storeModel(Stream& stream, CodecDescriptor& block);

 private:
  std::unique_ptr<TrainerState> state_;
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_CODEC_TRAINER_H
