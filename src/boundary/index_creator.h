// IndexCreator: the host-facing object whose CreateIndex builds an index
// file. It holds no state between runs besides the opener it reaches files
// through; the host may run it again or delete it at any time outside a run.
#ifndef QVX_BOUNDARY_INDEX_CREATOR_H
#define QVX_BOUNDARY_INDEX_CREATOR_H

#include <cstdint>

#include "qvxconv.h"
#include "storage/stream_opener.h"

namespace qvx::internal {

class IndexCreator final : public qvx::IndexCreator {
 public:
  // opener must outlive the creator; production code uses the file system.
  explicit IndexCreator(StreamOpener& opener = fileSystem()) : opener_(opener) {}
  IndexCreator(const IndexCreator&) = delete;
  IndexCreator& operator=(const IndexCreator&) = delete;
  ~IndexCreator() override = default;

  // Builds the index file at path (runIndexBuild). Returns a CreateResult:
  // 0 complete, 1 cancelled, 2 no records, -2 out of memory, -3 a file
  // operation failed, -1 anything else (a source the format cannot hold, a
  // null source, date or path, a model that does not read back). Never throws.
  std::int32_t CreateIndex(DataSource* source, const DataDate* date, const char* path,
                           CancelFlag* cancel, ProgressSink* progress) noexcept override;

 private:
  StreamOpener& opener_;
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_INDEX_CREATOR_H
