// zip_slots.h: the ZIP code texts of a Python column turned into slots of a
// ZipTable (zip_table.h). Each text is read by the library's own reading of
// ZIP texts (readZipText); a text it refuses, and a missing value, give
// ZipTable::kNoZipSlot.
//
// What a cell is read as:
// - str, bytes of an 'S' array, text of a 'U' array: the text (an 'S' or 'U'
//   item ends at its trailing NUL padding; a NUL or a character beyond ASCII
//   inside is kept as a byte that no ZIP text holds);
// - an integer: its decimal digits (501 is "501", read as 00501);
// - a float: NaN is missing, an integral value below 1e15 is its integer,
//   any other value is no ZIP code (its text holds a '.', an 'e' or letters);
// - None: missing; any other object: its str().
#ifndef QVXCONV_PYTHON_ZIP_SLOTS_H
#define QVXCONV_PYTHON_ZIP_SLOTS_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace qvxpy {

namespace py = pybind11;

// Reads the slots of one 1-D NumPy array, a range of rows at a time.
class ZipSlotReader {
 public:
  // Raises TypeError for an array of another kind than 'U', 'S', 'i', 'u',
  // 'f', 'O' (object), ValueError when it is not one-dimensional.
  // REQUIRES: the GIL is held. The reader keeps a reference to the array.
  explicit ZipSlotReader(py::array column);

  std::size_t size() const { return size_; }
  // True when readRange touches Python objects and needs the GIL; else it
  // must run without touching them and may run without the GIL.
  bool needsGil() const { return kind_ == 'O'; }
  // Writes the slots of rows [begin, begin + count) to slots.
  // REQUIRES: begin + count <= size(); the GIL is held when needsGil().
  void readRange(std::size_t begin, std::size_t count, std::int32_t* slots) const;

 private:
  py::array column_;
  const char* data_;
  std::ptrdiff_t stride_;
  std::size_t size_;
  std::size_t itemSize_;
  char kind_;
};

}  // namespace qvxpy

#endif  // QVXCONV_PYTHON_ZIP_SLOTS_H
