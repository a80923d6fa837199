// A small fixed pool of threads for the phases that split their work: the
// caller and size() - 1 workers take parts of one job at a time. Which
// thread takes which part never matters: every part writes its own data.
// Between jobs a worker waits briefly awake before it sleeps, since the
// jobs of one phase follow each other within microseconds. Under a limit
// on address space the workers end with each job instead, so that their
// stacks are held only while a job runs: whatever the run makes between
// jobs finds the room a run on one thread would find, and a job whose
// buffers took the room runs on the threads that still fit.
#ifndef GAUSS_PLATFORM_THREAD_POOL_H_
#define GAUSS_PLATFORM_THREAD_POOL_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "gauss/options.h"
#include "platform/worker_thread.h"

namespace gauss::platform {

// The processors online, from 1 to kMaxThreads: a pool's size where none
// is asked for.
int processors_online();

class ThreadPool {
 public:
  static constexpr int kMaxThreads = gauss::kMaxThreads;

  // threads counts the caller: ThreadPool(1) starts no worker. The workers
  // start with the first job of more than one part (under an address-space
  // limit, with each such job), so a run that never splits its work never
  // starts a thread; where the host cannot start as many as asked, those it
  // could take the parts.
  // Precondition: 1 <= threads <= kMaxThreads.
  explicit ThreadPool(int threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int size() const { return threads_; }

  // Calls part(k) once for every k in [0, parts), spread over the pool's
  // threads (the caller's included), and returns when all have returned.
  // Parts are taken in increasing order of k, each by the first free
  // thread, so a part may wait for one of lower k to finish. A part that
  // throws ends the job at a defined point: no part is started after it,
  // the parts running meanwhile finish, and once every thread is out of the
  // job the first exception thrown is rethrown here, once. Not reentrant:
  // part must not call run. A part that waits for another must not count on
  // it being started where an earlier part may throw.
  void run(std::int64_t parts, const std::function<void(std::int64_t)>& part);

  // Ends the workers: from here on every job runs on the caller alone, and
  // size() is 1. For a run short of memory, which gets the workers' stacks
  // back this way.
  void stop_workers();

 private:
  using Part = std::function<void(std::int64_t)>;

  void work();
  void take_parts(const Part& part, std::int64_t parts);
  void start_workers();
  void end_workers();

  int threads_;
  bool started_ = false;  // the workers have been made (as many as could be)
  bool joined_at_end_ = false;  // the workers end with each job
  std::vector<std::unique_ptr<WorkerThread>> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The current job, set under the mutex; a worker joins it under the
  // mutex too, and run() returns only when every joined worker has left.
  const Part* part_ = nullptr;
  std::int64_t parts_ = 0;
  std::int64_t joined_ = 0;                // workers in the current job
  std::atomic<std::int64_t> next_{0};      // the next part to take
  std::atomic<std::int64_t> finished_{0};  // parts that have returned or were dropped
  std::atomic<std::uint64_t> job_{0};      // counts jobs, so a worker sees each one once
  std::exception_ptr failure_;             // the job's first exception, under the mutex
  std::atomic<bool> stopping_{false};
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_THREAD_POOL_H_
