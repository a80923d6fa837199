#include "platform/allocator.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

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
#endif
}

}  // namespace gauss::platform
