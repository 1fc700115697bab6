// StoredKeyExpander: expands the coded keys that an index file stores.
//
// The creator codes every stored key as the first text of a coded stream, so
// in repeat mode its first bit (the repeat bit) is 0. A stored key whose
// repeat bit is 1 can only come from a damaged file, and the codec would
// expand it to whatever text it expanded last, an answer that depends on
// the order of earlier lookups. Such a key counts as one that does not
// expand.
//
// Expanding goes through the codec, whose decoder keeps the previous text of
// its stream: every expand changes the codec's state, so it is not const, and
// an expander serves one user at a time, like its codec.
#ifndef QVX_QUERY_STORED_KEY_EXPANDER_H
#define QVX_QUERY_STORED_KEY_EXPANDER_H

#include <cstdint>

#include "codec/name_codec.h"

namespace qvx::internal {

class StoredKeyExpander {
 public:
  // codec must outlive the expander's use; repeatMode is the model's setting.
  void bind(NameCodec& codec, bool repeatMode) {
    codec_ = &codec;
    repeatMode_ = repeatMode;
  }

  // NameCodec::expandKey of a stored key (cityOut kExpandedCitySize bytes,
  // stateOut 3 bytes or null). Returns 0 and writes nothing for a key that
  // does not expand, a key with its repeat bit set, a text the creator
  // could not have stored, or an unbound expander.
  int expand(const std::uint8_t key[kCodedKeySize], char* cityOut, char* stateOut);

 private:
  NameCodec* codec_ = nullptr;
  bool repeatMode_ = false;
};

}  // namespace qvx::internal

#endif  // QVX_QUERY_STORED_KEY_EXPANDER_H
