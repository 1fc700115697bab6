/*
 * Turns the cells of a NumPy column into slot numbers, mostly by writing each cell as a
 * NUL-terminated text for readZipText to judge. The constructor checks the shape and item type
 * once and keeps the array's address, stride, item size and kind. readRange then picks a loop by
 * kind and steps through the rows by the stride, so slices work too. Only object arrays touch
 * Python objects while being read, which lets the other kinds run without the GIL.
 */
#include "zip_slots.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "query/lookup_texts.h"
#include "zip_table.h"

namespace qvxpy {
namespace {

// Has to be a valid index into a column's codes, since the code that fills the answer columns
// looks each slot up without testing it.
constexpr std::int32_t kNoZip = ZipTable::kNoZipSlot;

// A byte that neither a digit, white space nor a ZIP+4 separator is: stands
// for a character the library's 8-bit texts cannot hold here.
constexpr char kForeign = '\x7f';

// How far ahead the items of an object array are fetched into the cache.
constexpr std::size_t kPrefetchRows = 8;

// The slot is the ZIP code's number itself: "00501" gives 501.
std::int32_t slotOfText(const char* text) {
  std::uint32_t zip = 0;
  return qvx::internal::readZipText(text, zip) ? static_cast<std::int32_t>(zip) : kNoZip;
}

// Going through the digits makes an integer follow the same rules as its text; a minus sign is
// kept for readZipText to judge. The longest long long takes 20 characters, so 24 bytes are
// enough.
std::int32_t slotOfInteger(long long value) {
  char digits[24];
  // to_chars writes no terminator, so one byte is held back for it.
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits - 1, value);
  if (error != std::errc()) return kNoZip;
  *end = '\0';
  return slotOfText(digits);
}

std::int32_t slotOfFloat(double value) {
  // Infinity equals its own floor, so the size test is what stops it; that test also keeps the
  // cast below in range. 90210.0 passes, 90210.5 does not.
  if (std::isnan(value) || value != std::floor(value) || !(std::fabs(value) < 1e15)) return kNoZip;
  return slotOfInteger(static_cast<long long>(value));
}

// One item of an 'S' (bytes) or 'U' (UCS-4) array as a NUL-terminated text.
template <typename Unit>
Unit unitAt(const char* item, std::size_t i) {
  // Copied by memcpy because an array item need not be aligned for Unit.
  Unit unit;
  std::memcpy(&unit, item + i * sizeof unit, sizeof unit);
  return unit;
}

template <typename Unit>
std::int32_t slotOfFixedText(const char* item, std::size_t count, std::string& text) {
  while (count > 0 && unitAt<Unit>(item, count - 1) == 0) --count;  // NumPy's padding
  // text is the caller's buffer, reused from row to row to save allocations.
  text.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Unit unit = unitAt<Unit>(item, i);
    // An inner NUL would end the C string early, and a wide unit would lose its high bits in the
    // cast: U+0139 would turn into '9'. Both become kForeign instead, while single bytes above
    // 0x7F stay as they are.
    const bool keep = unit != 0 && (sizeof(Unit) == 1 || unit < 0x80);
    text[i] = keep ? static_cast<char>(unit) : kForeign;
  }
  return slotOfText(text.c_str());
}

// The slot of a str's text. REQUIRES: the GIL is held.
std::int32_t slotOfStr(PyObject* str) {
  Py_ssize_t size = 0;
  const char* text = nullptr;
  if (PyUnicode_IS_COMPACT_ASCII(str)) {  // its characters are its UTF-8 bytes
    text = static_cast<const char*>(PyUnicode_DATA(str));
    size = PyUnicode_GET_LENGTH(str);
  } else {
    text = PyUnicode_AsUTF8AndSize(str, &size);
    // A str with a lone surrogate has no UTF-8 form; its error ends the whole read.
    if (text == nullptr) throw py::error_already_set();
  }
  if (std::strlen(text) != static_cast<std::size_t>(size)) return kNoZip;  // a NUL inside
  return slotOfText(text);
}

// REQUIRES: the GIL is held.
std::int32_t slotOfObject(PyObject* cell) {
  if (PyUnicode_Check(cell)) return slotOfStr(cell);
  if (cell == Py_None) return kNoZip;
  if (PyFloat_Check(cell)) return slotOfFloat(PyFloat_AS_DOUBLE(cell));
  // bool is an int subclass; kept out here, True is read by its str(), "True", and not as 1.
  if (PyLong_Check(cell) && !PyBool_Check(cell)) {
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(cell, &overflow);
    if (overflow != 0) return kNoZip;  // more digits than any ZIP text
    // -1 is also a real value, so only PyErr_Occurred tells it from a failure.
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    return slotOfInteger(value);
  }
  // NumPy integer scalars are not Python ints and come here, where str() gives their digits. The
  // temporary str lives until slotOfStr has returned.
  return slotOfStr(py::str(cell).ptr());
}

// stride is in bytes and may be negative, as in a reversed slice; memcpy allows for unaligned
// items.
template <typename Value, typename Read>
void readNumbers(const char* data, std::ptrdiff_t stride, std::size_t count, std::int32_t* slots,
                 Read read) {
  for (std::size_t i = 0; i < count; ++i, data += stride) {
    Value value;
    std::memcpy(&value, data, sizeof value);
    slots[i] = read(value);
  }
}

template <typename Value>
void readIntegers(const char* data, std::ptrdiff_t stride, std::size_t count, std::int32_t* slots) {
  readNumbers<Value>(data, stride, count, slots, [](Value value) {
    // An unsigned value past long long has more digits than any ZIP text.
    if constexpr (std::is_unsigned_v<Value> && sizeof(Value) == sizeof(long long)) {
      // The cast below would turn such a value negative: 2^64 - 1 would become -1.
      if (value > static_cast<Value>(std::numeric_limits<long long>::max())) return kNoZip;
    }
    return slotOfInteger(static_cast<long long>(value));
  });
}

}  // namespace

// The initialisers run before the checks in the body, so they ask for the stride and shape only
// when there is one dimension.
ZipSlotReader::ZipSlotReader(py::array column)
    : column_(std::move(column)),
      data_(static_cast<const char*>(column_.data())),
      stride_(column_.ndim() == 1 ? column_.strides(0) : 0),
      size_(column_.ndim() == 1 ? static_cast<std::size_t>(column_.shape(0)) : 0),
      itemSize_(static_cast<std::size_t>(column_.itemsize())),
      kind_(column_.dtype().kind()) {
  if (column_.ndim() != 1) throw py::value_error("a column of ZIP codes is one-dimensional");
  const bool known = kind_ == 'U' || kind_ == 'S' || kind_ == 'O' || kind_ == 'f' ||
                     ((kind_ == 'i' || kind_ == 'u') && itemSize_ <= 8);
  // readRange reads floats as float or double only, so half and extended precision are refused
  // here.
  if (!known || (kind_ == 'f' && itemSize_ != 4 && itemSize_ != 8))
    throw py::type_error("a column of ZIP codes holds texts, integers or floats, not " +
                         py::str(column_.dtype()).cast<std::string>());
}

void ZipSlotReader::readRange(std::size_t begin, std::size_t count, std::int32_t* slots) const {
  const char* data = data_ + static_cast<std::ptrdiff_t>(begin) * stride_;
  std::string text;
  switch (kind_) {
    case 'O':
      for (std::size_t i = 0; i < count; ++i, data += stride_) {
        // The items lie anywhere in memory: asking for one a few rows ahead
        // hides most of the wait for it.
        if (i + kPrefetchRows < count) {
          // Only the pointer is copied, and the bound above keeps that inside the range asked for.
          PyObject* later = nullptr;
          std::memcpy(&later, data + static_cast<std::ptrdiff_t>(kPrefetchRows) * stride_,
                      sizeof later);
          __builtin_prefetch(later);
        }
        PyObject* cell = nullptr;
        std::memcpy(&cell, data, sizeof cell);
        slots[i] = slotOfObject(cell);
      }
      return;
    // itemSize_ counts bytes: a 'U5' item has 20, thus five units.
    case 'U':
      for (std::size_t i = 0; i < count; ++i, data += stride_)
        slots[i] = slotOfFixedText<std::uint32_t>(data, itemSize_ / 4, text);
      return;
    case 'S':
      for (std::size_t i = 0; i < count; ++i, data += stride_)
        slots[i] = slotOfFixedText<unsigned char>(data, itemSize_, text);
      return;
    case 'f':
      if (itemSize_ == 4) return readNumbers<float>(data, stride_, count, slots, slotOfFloat);
      return readNumbers<double>(data, stride_, count, slots, slotOfFloat);
    default:
      break;
  }
  // Only 'i' and 'u' are left here, as the constructor refused other kinds.
  const bool isSigned = kind_ == 'i';
  switch (itemSize_) {
    case 1:
      return isSigned ? readIntegers<std::int8_t>(data, stride_, count, slots)
                      : readIntegers<std::uint8_t>(data, stride_, count, slots);
    case 2:
      return isSigned ? readIntegers<std::int16_t>(data, stride_, count, slots)
                      : readIntegers<std::uint16_t>(data, stride_, count, slots);
    case 4:
      return isSigned ? readIntegers<std::int32_t>(data, stride_, count, slots)
                      : readIntegers<std::uint32_t>(data, stride_, count, slots);
    // Eight bytes, the largest integer size the constructor lets through.
    default:
      return isSigned ? readIntegers<std::int64_t>(data, stride_, count, slots)
                      : readIntegers<std::uint64_t>(data, stride_, count, slots);
  }
}

}  // namespace qvxpy
