#include "build_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qvxtool {
namespace {

constexpr int kMmapThreshold = 32 << 20;  // arrays below this come from the heap
constexpr int kTrimThreshold = 64 << 20;  // free room the heap keeps
constexpr int kTopPad = 16 << 20;         // room added each time the heap grows

#ifdef MADV_HUGEPAGE
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// More than a build of a full index touches.
constexpr std::size_t kAdvisedRoom = std::size_t{12} << 20;

// One block across the heap's room is advised and given back; the arrays
// that follow are carved from the same addresses.
void adviseHugePages() {
  void* const block = std::malloc(kAdvisedRoom);
  if (block == nullptr) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + kAdvisedRoom) & ~(kHugePage - 1);
  // Advice only: a system without huge pages refuses it and nothing changes.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  std::free(block);
}
#endif

}  // namespace

void prepareBuildHeap() {
  ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  ::mallopt(M_TOP_PAD, kTopPad);
#ifdef MADV_HUGEPAGE
  adviseHugePages();
#endif
}

}  // namespace qvxtool
