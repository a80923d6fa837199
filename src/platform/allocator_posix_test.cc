// Blocks under a real address-space limit, in a child process.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/allocator.h"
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

}  // namespace

}  // namespace gauss
