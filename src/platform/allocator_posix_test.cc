// Blocks under a real address-space limit, in a child process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/allocator.h"
#include "platform/thread_pool.h"
#include "support/limited_child.h"

namespace gauss {

namespace {

using testing_support::address_space_bytes;

// Blocks made until the limit is met, then freed, give back all their
// room: none is left behind in the heap for the next phase to miss.
TEST(MappedBlock, BlocksMadeToTheLimitGiveAllTheirRoomBack) {
  if (!testing_support::address_limits_hold()) {
    GTEST_SKIP() << "a sanitizer or an emulator reserves beyond any limit";
  }
  const std::string failed = testing_support::in_child([] {
    std::vector<platform::MappedBlock> made;
    made.reserve(200);
    if (!testing_support::limit_address_space(std::size_t{16} << 20)) return 1;
    if (!platform::address_space_limited()) return 2;
    const std::size_t before = address_space_bytes();
    try {
      while (made.size() < 200) made.emplace_back(std::size_t{300} << 10);
      return 3;  // the limit never met
    } catch (const std::bad_alloc&) {
    }
    if (made.size() < 10) return 4;
    made.clear();
    // Less than one block's room may differ: the exception's own.
    return address_space_bytes() < before + (std::size_t{300} << 10) ? 0 : 5;
  });
  EXPECT_EQ(failed, "");
}

// After a job on the pool under a limit (whose workers give the heap's free
// top back as they end), a block from the heap fits wherever the room for
// it is left: the heap grows by what the block asks, not by a reserve on
// top of it that the limit may not hold.
TEST(TunedAllocator, AHeapBlockFitsTheRoomLeftAfterAJob) {
  if (!testing_support::address_limits_hold()) {
    GTEST_SKIP() << "a sanitizer or an emulator reserves beyond any limit";
  }
  constexpr std::size_t kBlock = std::size_t{64} << 10;  // below the mapping threshold
  constexpr std::size_t kRoomLeft = std::size_t{96} << 10;
  for (int threads : {1, 3, 15}) {
    const std::string failed = testing_support::in_child([threads] {
      platform::tune_allocator_for_limits();
      platform::ThreadPool pool(threads);
      if (!testing_support::limit_address_space(std::size_t{8} << 20)) return 1;
      pool.run(threads, [](std::int64_t) {});
      struct rlimit limit;
      if (getrlimit(RLIMIT_AS, &limit) != 0) return 2;
      const std::size_t used = address_space_bytes();
      if (used == 0 || used + kRoomLeft > limit.rlim_cur) return 3;
      const platform::MappedBlock taken(static_cast<std::size_t>(limit.rlim_cur) - used - kRoomLeft);
      void* const block = std::malloc(kBlock);
      if (block == nullptr) return 4;
      std::free(block);
      return 0;
    });
    EXPECT_EQ(failed, "") << threads << " threads";
  }
}

}  // namespace

}  // namespace gauss
