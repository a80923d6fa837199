#include "platform/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/bounded_wait.h"

namespace gauss {

namespace {

TEST(ThreadPool, CallsEveryPartExactlyOnce) {
  for (int threads : {1, 2, 3, 8}) {
    platform::ThreadPool pool(threads);
    EXPECT_EQ(pool.size(), threads);
    // Several jobs in a row on the same pool, of sizes around the thread count.
    for (std::int64_t parts : {0, 1, 2, 3, 7, 8, 9, 1000}) {
      std::vector<std::atomic<int>> calls(static_cast<std::size_t>(parts));
      pool.run(parts, [&](std::int64_t k) { calls[static_cast<std::size_t>(k)]++; });
      for (std::int64_t k = 0; k < parts; ++k) {
        ASSERT_EQ(calls[static_cast<std::size_t>(k)].load(), 1)
            << "part " << k << " of " << parts << ", " << threads << " threads";
      }
    }
  }
}

TEST(ThreadPool, SpreadsPartsOverItsThreads) {
  platform::ThreadPool pool(4);
  // Each part waits until four parts are running at once, which only four
  // threads can bring about; a pool that ran parts one after another would
  // never return.
  std::atomic<int> running{0};
  std::set<std::thread::id> ids;
  std::mutex ids_mutex;
  pool.run(4, [&](std::int64_t) {
    ++running;
    while (running.load() < 4) std::this_thread::yield();
    std::lock_guard<std::mutex> lock(ids_mutex);
    ids.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_TRUE(ids.count(std::this_thread::get_id())) << "the caller takes parts too";
}

TEST(ThreadPool, APartMayWaitForAnEarlierOne) {
  // Each part waits for the one before it to finish. Were a later part
  // taken while an earlier one is still untaken, every thread could end up
  // waiting; the wait gives up after ten seconds and says so.
  for (int threads : {2, 3, 8}) {
    platform::ThreadPool pool(threads);
    for (int job = 0; job < 20; ++job) {
      constexpr std::int64_t kParts = 50;
      std::vector<std::atomic<bool>> done(kParts);
      std::atomic<bool> gave_up{false};
      pool.run(kParts, [&](std::int64_t k) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (k > 0 && !done[static_cast<std::size_t>(k - 1)]) {
          if (std::chrono::steady_clock::now() > limit) {
            gave_up = true;
            break;
          }
          std::this_thread::yield();
        }
        done[static_cast<std::size_t>(k)] = true;
      });
      ASSERT_FALSE(gave_up) << threads << " threads, job " << job;
    }
  }
}

// A part that throws, on the caller (part 0 is always the caller's first)
// or on a worker: the job ends with every thread out of it, the exception
// reaches the caller once, no part starts after the throw, and the pool
// runs the next job as usual.
TEST(ThreadPool, APartThatThrowsEndsTheJobOnTheCaller) {
  struct Thrown {
    std::int64_t part;
  };
  for (int threads : {1, 2, 3, 8}) {
    platform::ThreadPool pool(threads);
    for (std::int64_t thrower : {0, 1, 5, 63}) {
      constexpr std::int64_t kParts = 64;
      std::vector<std::atomic<int>> calls(kParts);
      std::atomic<int> inside{0};
      std::atomic<std::int64_t> started_after{0};
      std::atomic<bool> thrown{false};
      std::int64_t caught = -1;
      try {
        pool.run(kParts, [&](std::int64_t k) {
          ++inside;
          calls[static_cast<std::size_t>(k)]++;
          if (thrown.load()) {
            // Started while the throw is on its way: long enough for it to
            // arrive, so that each thread starts one such part at most.
            ++started_after;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          std::this_thread::sleep_for(std::chrono::microseconds(k % 3 * 50));
          if (k == thrower) {
            thrown = true;
            --inside;
            throw Thrown{k};
          }
          --inside;
        });
      } catch (const Thrown& t) {
        caught = t.part;
      }
      EXPECT_EQ(caught, thrower) << threads << " threads";
      EXPECT_EQ(inside.load(), 0) << "a thread is still in the job";
      EXPECT_LE(started_after.load(), threads - 1) << "parts kept starting after a throw";
      for (std::int64_t k = 0; k < kParts; ++k) {
        EXPECT_LE(calls[static_cast<std::size_t>(k)].load(), 1) << "part " << k;
      }
      EXPECT_EQ(calls[static_cast<std::size_t>(thrower)].load(), 1);
      std::atomic<std::int64_t> sum{0};
      pool.run(100, [&](std::int64_t k) { sum += k; });
      EXPECT_EQ(sum.load(), 4950) << "the pool works on after a throw";
    }
  }
}

TEST(ThreadPool, ManyPartsThrowingGiveOneException) {
  platform::ThreadPool pool(8);
  std::atomic<int> thrown{0};
  int caught = 0;
  try {
    pool.run(1000, [&](std::int64_t) {
      ++thrown;
      throw std::runtime_error("part");
    });
  } catch (const std::runtime_error&) {
    ++caught;
  }
  EXPECT_EQ(caught, 1);
  EXPECT_GE(thrown.load(), 1);
  EXPECT_LE(thrown.load(), 8) << "parts kept starting after a throw";
}

using testing_support::wait_for;

// Three parts, each on a thread of its own, throw one after another in a
// known order, each well after the one before: the first thrown reaches
// the caller, whichever part and thread it came from.
TEST(ThreadPool, TheFirstExceptionThrownReachesTheCaller) {
  struct Thrown {
    std::int64_t part;
  };
  const std::int64_t orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {2, 0, 1}};
  platform::ThreadPool pool(3);
  for (const auto& order : orders) {
    std::atomic<int> running{0};
    std::atomic<int> thrown{0};
    std::atomic<bool> gave_up{false};
    std::int64_t caught = -1;
    try {
      pool.run(3, [&](std::int64_t k) {
        ++running;
        if (!wait_for([&] { return running.load() == 3; })) gave_up = true;
        const int rank = static_cast<int>(std::find(order, order + 3, k) - order);
        if (!wait_for([&] { return thrown.load() == rank; })) gave_up = true;
        // Long after the throw before it has reached the pool.
        if (rank > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++thrown;
        throw Thrown{k};
      });
    } catch (const Thrown& t) {
      caught = t.part;
    }
    ASSERT_FALSE(gave_up) << "the parts did not run at once";
    EXPECT_EQ(caught, order[0]) << "thrown in the order " << order[0] << order[1] << order[2];
  }
}

TEST(ThreadPool, StoppedWorkersLeaveTheCallerAlone) {
  platform::ThreadPool pool(4);
  pool.run(8, [](std::int64_t) {});  // starts the workers
  pool.stop_workers();
  EXPECT_EQ(pool.size(), 1);
  std::set<std::thread::id> ids;
  pool.run(50, [&](std::int64_t) { ids.insert(std::this_thread::get_id()); });
  EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(ThreadPool, ProcessorsOnlineIsAPoolSize) {
  const int online = platform::processors_online();
  EXPECT_GE(online, 1);
  EXPECT_LE(online, platform::ThreadPool::kMaxThreads);
  const unsigned reported = std::thread::hardware_concurrency();
  if (reported >= 1 && reported <= platform::ThreadPool::kMaxThreads) {
    EXPECT_EQ(online, static_cast<int>(reported));
  }
}

}  // namespace

}  // namespace gauss
