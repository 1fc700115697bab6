/*
 * Takes the heap figure from malloc's own counters and the resident set from the second field of
 * /proc/self/statm, which counts pages, not bytes.
 */
#include "memory_probe.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace qvx::bench {

MemoryUse CurrentMemoryUse() {
  const struct mallinfo2 info = mallinfo2();
  std::int64_t pages = 0;
  std::int64_t resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return {static_cast<std::int64_t>(info.uordblks + info.hblkhd),
          resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE))};
}

}  // namespace qvx::bench
