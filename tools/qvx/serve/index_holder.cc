#include "serve/index_holder.h"

namespace qvxtool {

IndexHolder::IndexHolder(std::string path, unsigned slots, std::shared_ptr<ServedIndex> first)
    : path_(std::move(path)), slots_(slots), current_(std::move(first)) {
  lastTried_ = current_->identity();
}

std::shared_ptr<ServedIndex> IndexHolder::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::string IndexHolder::reloadIfReplaced(bool force) {
  FileIdentity now;
  if (!identityOf(path_, now)) {
    // A file being moved into place is missing for a moment: wait for it.
    return force ? "qvx: kept the index being served: " + path_ + " cannot be read" : "";
  }
  if (!force && now == lastTried_) return "";
  lastTried_ = now;
  std::string error;
  std::shared_ptr<ServedIndex> opened = ServedIndex::open(path_, slots_, error);
  if (!opened) return "qvx: refused the new " + path_ + " (" + error + "); the old index serves on";
  const std::string date = opened->dataDate();
  {
    std::lock_guard lock(mutex_);
    current_.swap(opened);
  }
  // The old index goes when its last request ends (the shared_ptr held there).
  return "qvx: now serving " + path_ + " (data of " + date + ")";
}

}  // namespace qvxtool
