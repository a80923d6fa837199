// The huge-page hint on the real system: what it asks for, and that it
// never touches the block's contents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/huge_pages.h"
#include "support/environment.h"

namespace gauss {

namespace {

using platform::advise_huge_pages;
using platform::kHugePageBytes;

// The system's setting for huge pages of ordinary memory, "" where it has none.
std::string huge_page_mode() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  std::getline(f, line);
  const auto open = line.find('[');
  const auto close = line.find(']');
  if (open == std::string::npos || close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

// The THPeligible field of the mapping of this process that holds address,
// -1 where there is none.
int huge_page_eligible(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return std::atoi(line.c_str() + 12);
    }
  }
  return -1;
}

// A byte pattern that no page fault nor hint would leave in place by chance.
void fill(unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(i * 131 + 7);
}
bool intact(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != static_cast<unsigned char>(i * 131 + 7)) return false;
  }
  return true;
}

TEST(HugePages, BlockWithoutAWholeHugePageIsLeftAlone) {
  // Aligned to a huge page but one byte short of it, and a page's worth
  // straddling a huge-page boundary.
  void* block = std::aligned_alloc(kHugePageBytes, 2 * kHugePageBytes);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<unsigned char*>(block);
  fill(bytes, 2 * kHugePageBytes);
  EXPECT_FALSE(advise_huge_pages(bytes, kHugePageBytes - 1));
  EXPECT_FALSE(advise_huge_pages(bytes + kHugePageBytes - 2048, 4096));
  EXPECT_FALSE(advise_huge_pages(bytes, 0));
  EXPECT_TRUE(intact(bytes, 2 * kHugePageBytes));
  std::free(block);
}

TEST(HugePages, LargeBlockIsMadeEligibleWithItsContentsKept) {
  // Not page-aligned, as a store's block from calloc need not be: the
  // whole huge pages inside it take the hint.
  constexpr std::size_t kBytes = 5 * kHugePageBytes;
  std::vector<unsigned char> storage(kBytes + 100);
  unsigned char* block = storage.data() + 100;
  fill(block, kBytes);
  const bool took = advise_huge_pages(block, kBytes);
  EXPECT_TRUE(intact(block, kBytes));
  // An emulator answers for the system as it likes; so does a system that
  // has no huge pages of ordinary memory or never hands them out.
  if (testing_support::emulated()) return;
  const std::string mode = huge_page_mode();
  if (mode != "always" && mode != "madvise") GTEST_SKIP() << "no huge pages here: " << mode;
  EXPECT_TRUE(took);
  const std::uintptr_t inner =
      (reinterpret_cast<std::uintptr_t>(block) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  EXPECT_EQ(huge_page_eligible(reinterpret_cast<void*>(inner + kHugePageBytes)), 1);
}

}  // namespace

}  // namespace gauss
