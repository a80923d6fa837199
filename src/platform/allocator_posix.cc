#include "platform/allocator.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gauss::platform {

void tune_allocator_for_limits() {
#if defined(__GLIBC__)
  // A fixed threshold also stops glibc from raising it, and the heap's trim
  // threshold with it, each time a large block is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 1);
  // Under a limit, a heap that grows by more than it needs fails where the
  // block alone would fit.
  mallopt(M_TOP_PAD, 0);
#endif
}

bool address_space_limited() {
  struct rlimit limit;
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

void give_back_free_heap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

MappedBlock::MappedBlock(std::size_t bytes) {
  if (bytes == 0) return;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
  size_ = bytes;
}

void MappedBlock::release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace gauss::platform
