// Failure kinds raised inside the library.
//
// Code below the boundary raises these (and lets std::bad_alloc pass); only
// boundary/ catches them, through translate_failure.h, and turns them into
// result codes. Nothing below the boundary catches a failure to hide it.
//
// Running out of memory raises std::bad_alloc, whoever allocates: new, a
// standard container's growth, or code that finds a size it cannot hold
// (MemoryError is that same type, under the name the other kinds share).
// Nothing below the boundary reports it by a return value instead. The
// boundary maps it to the memory code, and the failure translation test
// holds it to that.
#ifndef QVX_COMMON_FAILURE_H
#define QVX_COMMON_FAILURE_H

#include <new>
#include <string>

namespace qvx::internal {

// Base of every failure kind.
class Failure {
 public:
  virtual ~Failure() = default;
};

// Memory cannot be allocated.
using MemoryError = std::bad_alloc;

// An unsupported platform operation.
class NotSupportedError : public Failure {};

// Stored data is short or malformed.
class FormatError : public Failure {
 public:
  explicit FormatError(std::string cause = {}, std::string name = {})
      : cause(std::move(cause)), name(std::move(name)) {}
  std::string cause;
  std::string name;
};

enum class FileCause { Generic, FileNotFound, AccessDenied };

// A file operation failed. osError is errno, or -1 where none applies.
class FileError : public Failure {
 public:
  explicit FileError(FileCause cause = FileCause::Generic, int osError = -1, std::string path = {})
      : cause(cause), osError(osError), path(std::move(path)) {}
  FileCause cause;
  int osError;
  std::string path;
};

// A missing resource.
class ResourceError : public Failure {};

// An index or size out of range.
class UserError : public Failure {};

}  // namespace qvx::internal

#endif  // QVX_COMMON_FAILURE_H
