// Large blocks backed by huge pages where the system offers them on
// request: the elimination sweeps every row of a store of thousands of
// equations once per panel, and with small pages each row is many
// address-translation entries (measured: about a tenth off the elimination
// of 16383 equations on 15 threads).
#ifndef GAUSS_PLATFORM_HUGE_PAGES_H_
#define GAUSS_PLATFORM_HUGE_PAGES_H_

#include <cstddef>

namespace gauss::platform {

// The size of the huge pages asked for, where the system has them.
constexpr std::size_t kHugePageBytes = std::size_t{1} << 21;

// Asks for the whole huge pages within [block, block + bytes) to be backed
// by huge pages when first touched. Only a hint: the contents stay as they
// are, and where the system refuses or has no such pages nothing changes.
// Returns whether the system took the hint (false where no whole huge page
// lies within the block).
bool advise_huge_pages(void* block, std::size_t bytes);

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_HUGE_PAGES_H_
