// The pool under a real address-space limit, in a child process.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "platform/allocator.h"
#include "platform/thread_pool.h"
#include "support/bounded_wait.h"
#include "support/limited_child.h"

namespace gauss {

namespace {

// The threads of this process (/proc/self/status).
int threads_now() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "Threads:") {
      int n = 0;
      status >> n;
      return n;
    }
  }
  return -1;
}

// Under an address-space limit the workers end with each job, their
// stacks given back, and the next job starts them again; without one they
// stay for the next job.
TEST(ThreadPool, UnderALimitTheWorkersEndWithEachJob) {
  if (!testing_support::address_limits_hold()) {
    GTEST_SKIP() << "a sanitizer or an emulator reserves beyond any limit";
  }
  // Four parts that wait until four run at once: four threads.
  const auto four_at_once = [](platform::ThreadPool& pool) {
    std::atomic<int> running{0};
    std::atomic<bool> gave_up{false};
    pool.run(4, [&](std::int64_t) {
      ++running;
      if (!testing_support::wait_for([&] { return running.load() == 4; })) gave_up = true;
    });
    return !gave_up.load();
  };
  const std::string failed = testing_support::in_child([&] {
    platform::ThreadPool pool(4);
    if (!testing_support::limit_address_space(std::size_t{64} << 20)) return 1;
    for (int job = 0; job < 3; ++job) {
      if (!four_at_once(pool)) return 2;
      if (threads_now() != 1) return 3;
    }
    return pool.size() == 4 ? 0 : 4;
  });
  EXPECT_EQ(failed, "");
  if (platform::address_space_limited()) GTEST_SKIP() << "this process is under a limit";
  platform::ThreadPool pool(4);
  ASSERT_TRUE(four_at_once(pool));
  EXPECT_EQ(threads_now(), 4);
}

}  // namespace

}  // namespace gauss
