/*
 * Serves any non-null path with a new stream over the bytes last given to assign, and refuses
 * writing with AccessDenied; a null path throws FileNotFound before a stream is made.
 */
#include "memory_opener.h"

#include "common/failure.h"
#include "storage/memory_stream.h"

namespace qvx::fuzz {

std::unique_ptr<internal::Stream> MemoryOpener::openForReading(const char* path) {
  if (path == nullptr) throw internal::FileError(internal::FileCause::FileNotFound);
  return std::make_unique<internal::MemoryStream>(data_, size_);
}

std::unique_ptr<internal::Stream> MemoryOpener::openForWriting(const char*) {
  throw internal::FileError(internal::FileCause::AccessDenied);
}

void MemoryOpener::replace(const char*, const char*) {
  throw internal::FileError(internal::FileCause::AccessDenied);
}

}  // namespace qvx::fuzz
