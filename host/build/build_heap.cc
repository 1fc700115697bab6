#include "host/build/build_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qvxhost {
namespace {

constexpr int kMmapThreshold = 32 << 20;  // arrays below this come from the heap
constexpr int kTrimThreshold = 64 << 20;  // free room the heap keeps
constexpr int kTopPad = 16 << 20;         // room added each time the heap grows

#ifdef MADV_HUGEPAGE
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// More than a build of a full index touches.
constexpr std::size_t kAdvisedRoom = std::size_t{12} << 20;
// What the allocator keeps in front of a block it hands out, and more.
constexpr std::uintptr_t kBlockOverhead = 4 * sizeof(std::size_t);

// One block across the heap's room is advised and given back; the arrays
// that follow are carved from the same addresses. The advised room starts
// at a huge page boundary, since a huge page backs only a whole aligned
// 2 MB that holds no page yet, and the returned spacer keeps the
// addresses between the block's start and that boundary out of use.
// Returns the spacer, or null.
void* adviseHugePages() {
  void* const block = std::malloc(kAdvisedRoom + kHugePage);
  if (block == nullptr) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  // Advice only: a system without huge pages refuses it and nothing changes.
  ::madvise(reinterpret_cast<void*>(begin), kAdvisedRoom, MADV_HUGEPAGE);
  std::free(block);
  // The freed block is the heap's free room again; the spacer is carved
  // from its start and is never written, so its pages are never touched.
  if (begin - start <= kBlockOverhead) return nullptr;
  return std::malloc(begin - start - kBlockOverhead);
}
#endif

}  // namespace

BuildHeap::BuildHeap() {
  ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  ::mallopt(M_TOP_PAD, kTopPad);
#ifdef MADV_HUGEPAGE
  spacer_ = adviseHugePages();
#endif
}

BuildHeap::~BuildHeap() { std::free(spacer_); }

}  // namespace qvxhost
