#include "platform/thread_pool.h"

#include "platform/allocator.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace gauss::platform {

int processors_online() {
  const unsigned online = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp<unsigned>(online, 1, ThreadPool::kMaxThreads));
}

ThreadPool::ThreadPool(int threads) : threads_(threads) {}

ThreadPool::~ThreadPool() { stop_workers(); }

void ThreadPool::stop_workers() {
  end_workers();
  threads_ = 1;
}

void ThreadPool::end_workers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  workers_.clear();  // each joins its thread
  stopping_ = false;
  started_ = false;
}

void ThreadPool::start_workers() {
  started_ = true;
  // Where the host has no more threads to give (a memory limit, say), the
  // workers made so far take the parts: fewer hands, the same results.
  try {
    workers_.reserve(static_cast<std::size_t>(threads_ - 1));
    for (int t = 1; t < threads_; ++t) {
      workers_.push_back(std::make_unique<WorkerThread>([this] { work(); }));
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  joined_at_end_ = address_space_limited();
}

void ThreadPool::run(std::int64_t parts, const Part& part) {
  if (parts <= 0) return;
  if (threads_ == 1 || parts == 1) {
    for (std::int64_t k = 0; k < parts; ++k) part(k);
    return;
  }
  if (!started_) start_workers();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    part_ = &part;
    parts_ = parts;
    next_ = 0;
    finished_ = 0;
    ++job_;
  }
  wake_.notify_all();
  take_parts(part, parts);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return finished_ == parts && joined_ == 0; });
  part_ = nullptr;
  const std::exception_ptr failure = std::exchange(failure_, nullptr);
  lock.unlock();
  if (joined_at_end_) {
    end_workers();
    // What the workers' own blocks left free at the top of the heap goes
    // back too, so that what the run makes next finds the room it would
    // find on one thread.
    give_back_free_heap();
  }
  if (failure) std::rethrow_exception(failure);
}

// Takes parts of a job until none is left. A part that throws leaves the
// parts not yet taken untaken for good, counted as finished with it.
void ThreadPool::take_parts(const Part& part, std::int64_t parts) {
  for (;;) {
    const std::int64_t k = next_.fetch_add(1);
    if (k >= parts) return;
    std::int64_t finished = 1;
    try {
      part(k);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      finished += parts - std::min(next_.exchange(parts), parts);
    }
    if (finished_.fetch_add(finished) + finished == parts) {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}

void ThreadPool::work() {
  using Clock = std::chrono::steady_clock;
  constexpr auto kAwake = std::chrono::microseconds(100);
  std::uint64_t seen = 0;
  for (;;) {
    const Clock::time_point asleep = Clock::now() + kAwake;
    while (job_ == seen && !stopping_ && Clock::now() < asleep) std::this_thread::yield();
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [&] { return stopping_ || job_ != seen; });
    if (stopping_) return;
    seen = job_;
    // A job that has already returned is not joined.
    if (part_ == nullptr) continue;
    const Part& part = *part_;
    const std::int64_t parts = parts_;
    ++joined_;
    lock.unlock();
    take_parts(part, parts);
    lock.lock();
    if (--joined_ == 0) done_.notify_one();
  }
}

}  // namespace gauss::platform
