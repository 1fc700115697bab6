// TextList: a list of texts in one buffer, for walks over cursors that are
// repeated on every fuzz input. clear keeps the storage, and reserve sizes it
// ahead, so that filling the list again allocates nothing: with the
// sanitizers every allocation costs, and a target that allocates more than it
// frees in one input makes the fuzzer look for a leak.
#ifndef QVX_TESTS_FUZZ_TEXT_LIST_H
#define QVX_TESTS_FUZZ_TEXT_LIST_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::fuzz {

class TextList {
 public:
  // Room for count texts of bytes bytes in all.
  void reserve(std::size_t count, std::size_t bytes) {
    bytes_.reserve(bytes + count);
    ends_.reserve(count);
    sorted_.reserve(count);
  }
  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  // Adds a text. REQUIRES: it holds no zero byte.
  void add(std::string_view text) {
    bytes_.append(text);
    ends_.push_back(bytes_.size());
    bytes_.push_back('\0');
  }

  std::size_t size() const { return ends_.size(); }
  // Valid until the list changes.
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1] + 1;
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  // Text i, zero-terminated, for passing on to a query. Valid until the list
  // changes.
  const char* text(std::size_t i) const { return bytes_.c_str() + (i == 0 ? 0 : ends_[i - 1] + 1); }
  // The texts in ascending order. Valid until the list changes.
  const std::vector<std::string_view>& sorted() {
    sorted_.clear();
    for (std::size_t i = 0; i < size(); ++i) sorted_.push_back((*this)[i]);
    if (!std::is_sorted(sorted_.begin(), sorted_.end())) std::sort(sorted_.begin(), sorted_.end());
    return sorted_;
  }

 private:
  std::string bytes_;              // each text followed by a zero byte
  std::vector<std::size_t> ends_;  // ends_[i]: where text i ends (its zero byte) in bytes_
  std::vector<std::string_view> sorted_;
};

}  // namespace qvx::fuzz

#endif  // QVX_TESTS_FUZZ_TEXT_LIST_H
