// index_holder.h: the index being served, replaced between requests.
//
// Each request takes the current ServedIndex once (current()) and keeps it
// for its whole life, so a replacement never changes an answer half-way.
// A replacement that does not open is refused: the old index keeps serving.
#ifndef QVX_TOOL_SERVE_INDEX_HOLDER_H
#define QVX_TOOL_SERVE_INDEX_HOLDER_H

#include <memory>
#include <mutex>
#include <string>

#include "serve/served_index.h"

namespace qvxtool {

class IndexHolder {
 public:
  // REQUIRES: first was opened from path with `slots` converters.
  IndexHolder(std::string path, unsigned slots, std::shared_ptr<ServedIndex> first);

  std::shared_ptr<ServedIndex> current() const;

  // Opens the file at the path again when `force` or when its identity has
  // changed since the last attempt. Returns a line for the log ("" when
  // nothing was tried).
  std::string reloadIfReplaced(bool force);

 private:
  std::string path_;
  unsigned slots_;
  mutable std::mutex mutex_;
  std::shared_ptr<ServedIndex> current_;
  FileIdentity lastTried_;  // the file last opened or refused
};

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_INDEX_HOLDER_H
