// The allocator settings of `qvx build`, made once before its input is read.
#ifndef QVX_HOST_BUILD_BUILD_HEAP_H
#define QVX_HOST_BUILD_BUILD_HEAP_H

namespace qvxhost {

// A build allocates and frees a few large arrays in turn: the checked rows,
// then the library's records and tables. They are served from the heap
// instead of mappings of their own, and memory freed stays in the heap, so
// a later array reuses pages an earlier one touched. Where the system lends
// transparent huge pages on request, the heap's room asks for them: a build
// touches a few megabytes, and each fresh 4 KB page costs a fault. Both are
// requests only; a system that ignores them builds the same index.
//
// One object for the whole build: it holds the heap's addresses below the
// advised room until it goes.
class BuildHeap {
 public:
  BuildHeap();
  ~BuildHeap();
  BuildHeap(const BuildHeap&) = delete;
  BuildHeap& operator=(const BuildHeap&) = delete;

 private:
  void* spacer_ = nullptr;
};

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_BUILD_HEAP_H
