#include "platform/ordered_work.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace gauss::platform {

void run_in_order(ThreadPool& pool, std::int64_t items, int slots, const ItemWork& work,
                  const ItemHandOver& hand_over) {
  std::mutex mutex;
  std::condition_variable freed;  // a slot was freed, or the work ended
  std::int64_t next_start = 0;
  std::int64_t next_hand_over = 0;
  bool handing_over = false;  // a thread is handing items over
  bool ended = items <= 0;    // all handed over, or a hand-over stopped the work
  std::vector<char> done(static_cast<std::size_t>(slots), 0);

  auto ready = [&] { return done[static_cast<std::size_t>(next_hand_over % slots)] != 0; };

  // Threads for one item would only wait on it.
  pool.run(items == 1 ? 1 : pool.size(), [&](std::int64_t) {
    std::unique_lock<std::mutex> lock(mutex);
    // A work or hand-over that throws ends the work for every thread, which
    // then leaves; the pool hands the exception to its caller.
    try {
      for (;;) {
        if (!ended && !handing_over && ready()) {
          // The next item in order is finished: hand it over, and those
          // after it that are finished too.
          handing_over = true;
          while (!ended && ready()) {
            const std::int64_t k = next_hand_over;
            const int slot = static_cast<int>(k % slots);
            done[static_cast<std::size_t>(slot)] = 0;
            lock.unlock();
            const bool go_on = hand_over(k, slot);
            lock.lock();
            next_hand_over = k + 1;
            // A thread whose work threw may have ended the work meanwhile.
            ended = ended || !go_on || next_hand_over == items;
            if (ended) {
              freed.notify_all();
            } else {
              freed.notify_one();
            }
          }
          handing_over = false;
          continue;
        }
        if (ended) return;
        if (next_start < items && next_start < next_hand_over + slots) {
          const std::int64_t k = next_start++;
          const int slot = static_cast<int>(k % slots);
          lock.unlock();
          work(k, slot);
          lock.lock();
          done[static_cast<std::size_t>(slot)] = 1;
          continue;
        }
        // Every slot is taken, or every item started: the thread handing the
        // earliest one over frees a slot, or ends the work.
        freed.wait(lock);
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      ended = true;
      freed.notify_all();
      throw;
    }
  });
}

}  // namespace gauss::platform
