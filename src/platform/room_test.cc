#include "platform/room.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace gauss {

namespace {

// A make() whose calls after the first `fit` fail for want of memory.
struct Rationed {
  int fit;
  int calls = 0;
  std::unique_ptr<int> operator()() {
    if (calls++ >= fit) throw std::bad_alloc();
    return std::make_unique<int>(calls);
  }
};

TEST(Room, KeepsHalfOfWhatFitWhereNotAllDo) {
  const struct {
    int wanted, fit, kept;
  } cases[] = {
      {4, 10, 4},  // all fit
      {4, 4, 4},   // exactly
      {8, 5, 3},   // five fit: three kept
      {8, 1, 1},   // one fits: kept
      {8, 0, 0},   // none
      {0, 3, 0},
  };
  for (const auto& c : cases) {
    Rationed make{c.fit};
    const auto made = platform::make_while_room(c.wanted, std::ref(make));
    ASSERT_EQ(static_cast<int>(made.size()), c.kept) << c.wanted << " wanted, " << c.fit << " fit";
    // The first ones made are those kept, each whole.
    for (int k = 0; k < c.kept; ++k) EXPECT_EQ(*made[static_cast<std::size_t>(k)], k + 1);
  }
}

TEST(Room, StopsTheWorkersToMakeWhatDoesNotFitBeside) {
  for (int threads : {1, 4}) {
    platform::ThreadPool pool(threads);
    pool.run(8, [](std::int64_t) {});
    int calls = 0;
    // Fails while the workers run, fits once they are stopped.
    auto make = [&] {
      ++calls;
      if (pool.size() > 1) throw std::bad_alloc();
      return 7;
    };
    if (threads == 1) {
      EXPECT_EQ(platform::make_or_stop_workers(pool, make), 7);
      EXPECT_EQ(calls, 1);
    } else {
      EXPECT_EQ(platform::make_or_stop_workers(pool, make), 7);
      EXPECT_EQ(calls, 2);
      EXPECT_EQ(pool.size(), 1);
    }
    // What fits nowhere is a shortage for the caller.
    EXPECT_THROW(platform::make_or_stop_workers(pool, []() -> int { throw std::bad_alloc(); }),
                 std::bad_alloc);
  }
}

}  // namespace

}  // namespace gauss
