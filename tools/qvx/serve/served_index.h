// served_index.h: one index file as the service serves it: a converter and an
// address checker per pool thread (the library's converters are for one
// thread at a time), the sorted city names for suggestions, the data date.
//
// An open ServedIndex never changes; replacing the file opens a new one
// (index_holder.h). Each request leases one converter for its whole life.
#ifndef QVX_TOOL_SERVE_SERVED_INDEX_H
#define QVX_TOOL_SERVE_SERVED_INDEX_H

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/answers/answer.h"
#include "host/check/address_checker.h"
#include "serve/city_names.h"

namespace qvxtool {

// Which file a path named when it was opened: a replaced file differs.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  long long mtimeNanos = 0;
  long long size = 0;
  bool operator==(const FileIdentity&) const = default;
};

class ServedIndex {
 public:
  // Opens `slots` converters of the file at path, all of the same file even
  // if the path is replaced meanwhile. Null with error set when it does not
  // open. REQUIRES: slots > 0.
  static std::shared_ptr<ServedIndex> open(const std::string& path, unsigned slots,
                                           std::string& error);
  ~ServedIndex();

  // One converter and its checker, held for one request.
  class Lease {
   public:
    Lease(ServedIndex& owner, std::size_t slot) : owner_(owner), slot_(slot) {}
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    qvxhost::OpenIndex& index();
    qvxhost::AddressChecker& checker();

   private:
    ServedIndex& owner_;
    std::size_t slot_;
  };
  // Waits until a converter is free.
  Lease lease();

  const FileIdentity& identity() const { return identity_; }
  const std::string& dataDate() const { return dataDate_; }  // YYYY-MM-DD
  const CityNames& cityNames() const { return *names_; }

 private:
  struct Slot {
    qvxhost::OpenIndex index;
    std::unique_ptr<qvxhost::AddressChecker> checker;
  };
  ServedIndex() = default;

  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;
  std::mutex mutex_;
  std::condition_variable freed_;
  FileIdentity identity_;
  std::string dataDate_;
  std::unique_ptr<CityNames> names_;
};

// The identity of the file at path now; false when it cannot be had.
bool identityOf(const std::string& path, FileIdentity& identity);

}  // namespace qvxtool

#endif  // QVX_TOOL_SERVE_SERVED_INDEX_H
