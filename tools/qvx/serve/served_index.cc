#include "serve/served_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "host/answers/geo_answers.h"

namespace qvxtool {
namespace {

FileIdentity identityOfStat(const struct stat& info) {
  return {info.st_dev, info.st_ino,
          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec,
          static_cast<long long>(info.st_size)};
}

// The companion file of index, its failure (if any) worded without a path:
// a web answer's "error" names no file of the server.
std::shared_ptr<const qvxhost::GeoCompanion> pathlessCompanionOf(const qvxhost::OpenIndex& index) {
  std::shared_ptr<const qvxhost::GeoCompanion> opened = qvxhost::openGeoCompanion(index);
  if (opened->file) return opened;
  auto worded = std::make_shared<qvxhost::GeoCompanion>(*opened);
  worded->failure.message = worded->failure.reason;
  return worded;
}

std::string formatDate(const qvx::DataDate* date) {
  if (date == nullptr) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date->year),
                static_cast<unsigned>(date->month), static_cast<unsigned>(date->day));
  return text;
}

}  // namespace

bool identityOf(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  identity = identityOfStat(info);
  return true;
}

std::shared_ptr<ServedIndex> ServedIndex::open(const std::string& path, unsigned slots,
                                               std::string& error) {
  // Every converter opens the file through one descriptor, so all of them
  // read the same file even when the path is replaced while they open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    error = "cannot open the index file";
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  std::shared_ptr<ServedIndex> served(new ServedIndex);
  served->identity_ = identityOfStat(info);
  const std::string throughFd = "/proc/self/fd/" + std::to_string(fd);
  for (unsigned i = 0; i < slots; ++i) {
    Slot slot;
    qvxhost::Answer failure;
    if (!qvxhost::openIndex(throughFd, slot.index, failure)) {
      error = failure.reason;
      ::close(fd);
      return nullptr;
    }
    slot.index.path = path;
    // One companion file for every slot, opened with the first: a pair of
    // files read once, not once per question.
    slot.index.companion =
        i == 0 ? pathlessCompanionOf(slot.index) : served->slots_.front().index.companion;
    // The checker knows places' former names from the companion, as qvx check does.
    slot.checker = std::make_unique<qvxhost::AddressChecker>(*slot.index.converter,
                                                             slot.index.companion->file.get());
    served->slots_.push_back(std::move(slot));
    served->free_.push_back(i);
  }
  ::close(fd);
  qvx::Converter& first = *served->slots_.front().index.converter;
  served->dataDate_ = formatDate(first.GetDataDate());
  served->names_ = std::make_unique<CityNames>(first);
  return served;
}

ServedIndex::~ServedIndex() = default;

ServedIndex::Lease ServedIndex::lease() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return !free_.empty(); });
  const std::size_t slot = free_.back();
  free_.pop_back();
  return Lease(*this, slot);
}

ServedIndex::Lease::~Lease() {
  {
    std::lock_guard lock(owner_.mutex_);
    owner_.free_.push_back(slot_);
  }
  owner_.freed_.notify_one();
}

qvxhost::OpenIndex& ServedIndex::Lease::index() { return owner_.slots_[slot_].index; }
qvxhost::AddressChecker& ServedIndex::Lease::checker() { return *owner_.slots_[slot_].checker; }

}  // namespace qvxtool
