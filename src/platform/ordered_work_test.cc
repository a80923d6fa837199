#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "support/bounded_wait.h"

namespace gauss {

namespace {

// Runs items whose work takes random short times, checking the rules as
// it goes: each slot held by one item at a time, no item more than slots
// ahead of the hand-overs, hand-overs in order and one at a time.
struct Trial {
  int threads;
  std::int64_t items;
  int slots;
  std::int64_t stop_after;  // the item whose hand-over returns false, -1 for none
};

void run_trial(platform::ThreadPool& pool, const Trial& t) {
  std::atomic<int> handing{0};
  std::vector<std::atomic<int>> holders(static_cast<std::size_t>(t.slots));
  std::vector<std::atomic<int>> worked(static_cast<std::size_t>(t.items));
  std::atomic<std::int64_t> handed{0};
  std::atomic<bool> broken{false};
  std::vector<std::int64_t> order;
  platform::run_in_order(
      pool, t.items, t.slots,
      [&](std::int64_t k, int slot) {
        if (slot != k % t.slots || holders[static_cast<std::size_t>(slot)]++ != 0 ||
            k >= handed.load() + t.slots) {
          broken = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds((k * 7919) % 300));
        worked[static_cast<std::size_t>(k)]++;
        holders[static_cast<std::size_t>(slot)]--;
      },
      [&](std::int64_t k, int slot) {
        if (handing++ != 0 || slot != k % t.slots ||
            worked[static_cast<std::size_t>(k)].load() != 1) {
          broken = true;
        }
        order.push_back(k);
        std::this_thread::sleep_for(std::chrono::microseconds((k * 104729) % 200));
        handed = k + 1;
        handing--;
        return k != t.stop_after;
      });
  EXPECT_FALSE(broken.load()) << t.threads << " threads, " << t.items << " items, " << t.slots
                              << " slots";
  const std::int64_t last = t.stop_after >= 0 ? t.stop_after + 1 : t.items;
  std::vector<std::int64_t> want(static_cast<std::size_t>(last));
  for (std::int64_t k = 0; k < last; ++k) want[static_cast<std::size_t>(k)] = k;
  EXPECT_EQ(order, want);
  // Every item handed over was worked once; none beyond the stop by more
  // than the slots allow.
  for (std::int64_t k = 0; k < t.items; ++k) {
    const int w = worked[static_cast<std::size_t>(k)].load();
    if (k < last) {
      EXPECT_EQ(w, 1) << "item " << k;
    } else {
      EXPECT_LE(w, 1) << "item " << k;
      if (k >= last + t.slots) {
        EXPECT_EQ(w, 0) << "item " << k;
      }
    }
  }
}

TEST(OrderedWork, HandsOverInOrderWithinTheSlots) {
  const Trial trials[] = {
      {1, 0, 1, -1},  {1, 5, 1, -1},    {1, 9, 3, 4},     {2, 1, 1, -1},
      {2, 40, 1, -1}, {3, 40, 2, -1},   {4, 200, 8, -1},  {4, 200, 8, 37},
      {4, 200, 3, 0}, {8, 300, 16, -1}, {8, 300, 5, 150},
  };
  for (const Trial& t : trials) {
    platform::ThreadPool pool(t.threads);
    run_trial(pool, t);
  }
}

TEST(OrderedWork, SpreadsItemsOverThePoolsThreads) {
  platform::ThreadPool pool(4);
  // Each item waits until four are running at once, which only four
  // threads, the caller's included, can bring about.
  std::atomic<int> running{0};
  std::mutex m;
  std::vector<std::thread::id> ids;
  platform::run_in_order(
      pool, 4, 4,
      [&](std::int64_t, int) {
        ++running;
        while (running.load() < 4) std::this_thread::yield();
        std::lock_guard<std::mutex> lock(m);
        ids.push_back(std::this_thread::get_id());
      },
      [](std::int64_t, int) { return true; });
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()) - ids.begin(), 4);
}

// A work or a hand-over that throws ends the work: every thread leaves,
// the exception reaches the caller once, and no item is handed over after
// it.
TEST(OrderedWork, AThrowEndsTheWorkOnTheCaller) {
  struct Thrown {};
  for (int threads : {1, 2, 3, 8}) {
    for (bool in_hand_over : {false, true}) {
      platform::ThreadPool pool(threads);
      constexpr std::int64_t kThrower = 37;
      std::atomic<int> inside{0};
      std::vector<std::int64_t> handed;
      bool caught = false;
      try {
        platform::run_in_order(
            pool, 200, 6,
            [&](std::int64_t k, int) {
              ++inside;
              std::this_thread::sleep_for(std::chrono::microseconds(k % 4 * 40));
              --inside;
              if (!in_hand_over && k == kThrower) throw Thrown{};
            },
            [&](std::int64_t k, int) {
              if (in_hand_over && k == kThrower) throw Thrown{};
              handed.push_back(k);
              return true;
            });
      } catch (const Thrown&) {
        caught = true;
      }
      EXPECT_TRUE(caught) << threads << " threads";
      EXPECT_EQ(inside.load(), 0);
      // In order and before the thrower; where the hand-over threw, every
      // item before it.
      const std::size_t want = in_hand_over ? kThrower : handed.size();
      ASSERT_EQ(handed.size(), want) << threads << " threads";
      ASSERT_LE(handed.size(), static_cast<std::size_t>(kThrower));
      for (std::size_t k = 0; k < handed.size(); ++k) {
        ASSERT_EQ(handed[k], static_cast<std::int64_t>(k))
            << threads << " threads, thrown in " << (in_hand_over ? "the hand-over" : "the work");
      }
      // The pool takes the next work as usual.
      Trial next{threads, 50, 4, -1};
      run_trial(pool, next);
    }
  }
}

using testing_support::wait_for;

// A work and a hand-over that throw at once on two threads, one well after
// the other: the first thrown reaches the caller, in either order.
TEST(OrderedWork, TheFirstExceptionThrownReachesTheCaller) {
  struct Thrown {
    const char* where;
  };
  for (const int threads : {2, 3, 8}) {
    for (const bool work_first : {true, false}) {
      platform::ThreadPool pool(threads);
      std::atomic<bool> in_work{false}, in_hand_over{false}, work_threw{false},
          hand_over_threw{false}, gave_up{false};
      const char* caught = nullptr;
      try {
        platform::run_in_order(
            pool, 2, 2,
            [&](std::int64_t k, int) {
              if (k == 0) return;
              in_work = true;
              if (!wait_for([&] { return in_hand_over.load(); })) gave_up = true;
              if (!work_first) {
                if (!wait_for([&] { return hand_over_threw.load(); })) gave_up = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
              work_threw = true;
              throw Thrown{"work"};
            },
            [&](std::int64_t, int) -> bool {
              in_hand_over = true;
              if (!wait_for([&] { return in_work.load(); })) gave_up = true;
              if (work_first) {
                if (!wait_for([&] { return work_threw.load(); })) gave_up = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
              hand_over_threw = true;
              throw Thrown{"hand-over"};
            });
      } catch (const Thrown& t) {
        caught = t.where;
      }
      ASSERT_FALSE(gave_up) << threads << " threads: the work and the hand-over did not meet";
      ASSERT_NE(caught, nullptr);
      EXPECT_STREQ(caught, work_first ? "work" : "hand-over") << threads << " threads";
    }
  }
}

}  // namespace

}  // namespace gauss
