#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace gauss::platform {

bool advise_huge_pages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  // madvise takes whole pages: the huge pages inside the block.
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePageBytes - 1);
  if (end <= first) return false;
  return madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
#else
  (void)block;
  (void)bytes;
  return false;
#endif
}

}  // namespace gauss::platform
