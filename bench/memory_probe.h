// memory_probe.h: how much memory this process holds, to tell what one object
// adds.
#ifndef QVX_BENCH_MEMORY_PROBE_H
#define QVX_BENCH_MEMORY_PROBE_H

#include <cstdint>

namespace qvx::bench {

struct MemoryUse {
  std::int64_t heapBytes;      // in use by malloc, including its mmapped blocks
  std::int64_t residentBytes;  // resident set of the process
};

MemoryUse CurrentMemoryUse();

}  // namespace qvx::bench

#endif  // QVX_BENCH_MEMORY_PROBE_H
