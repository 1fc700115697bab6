// PreviousText: the text a repeat bit stands for, kept by the key encoder and
// the key decoder alike (key_encoder.h has the coded text's bits).
//
// Outside repeat mode it holds nothing. In repeat mode it holds a text of at
// most maxKeyLength bytes in a buffer allocated by prepare, so remembering a
// text allocates nothing. It starts, and restarts, as the empty text.
#ifndef QVX_CODEC_PREVIOUS_TEXT_H
#define QVX_CODEC_PREVIOUS_TEXT_H

#include <cstdint>
#include <cstring>
#include <vector>

namespace qvx::internal {

class PreviousText {
 public:
  // Holds texts of up to maxKeyLength bytes when repeatMode is set, nothing
  // otherwise; the text becomes empty. Raises std::bad_alloc.
  void prepare(bool repeatMode, std::uint32_t maxKeyLength) {
    buffer_.clear();
    if (repeatMode) buffer_.assign(static_cast<std::size_t>(maxKeyLength) + 1, 0);
    length_ = 0;
  }
  // The text becomes empty: the next text is the first of a stream.
  void clear() { length_ = 0; }

  // Whether text (length bytes) is the text held.
  bool equals(const std::uint8_t* text, std::uint32_t length) const {
    return length == length_ && std::memcmp(buffer_.data(), text, length) == 0;
  }
  // Whether a text of length bytes can be held.
  bool fits(std::uint32_t length) const { return length < buffer_.size(); }
  // Holds text (length bytes). REQUIRES: fits(length).
  void remember(const std::uint8_t* text, std::uint32_t length) {
    if (length > 0) std::memcpy(buffer_.data(), text, length);
    buffer_[length] = 0;
    length_ = length;
  }
  // Copies the text held to out (capacity bytes; no zero byte added) and
  // sets length; false, with nothing copied, when it does not fit capacity.
  bool copyTo(std::uint8_t* out, std::uint32_t capacity, std::uint32_t& length) const {
    if (length_ > capacity) return false;
    if (length_ > 0) std::memcpy(out, buffer_.data(), length_);
    length = length_;
    return true;
  }

  // The text held, followed by a zero byte in repeat mode, and its length.
  const std::uint8_t* data() const { return buffer_.data(); }
  std::uint32_t length() const { return length_; }

 private:
  std::vector<std::uint8_t> buffer_;  // maxKeyLength + 1 bytes in repeat mode
  std::uint32_t length_ = 0;          // bytes, < buffer_.size() in repeat mode
};

}  // namespace qvx::internal

#endif  // QVX_CODEC_PREVIOUS_TEXT_H
