// A thread for the pool's workers, with a small stack. A worker's parts
// keep their data in buffers their job made before it started, so a worker
// needs little stack; and under an address-space limit every worker's
// stack counts against it, at the host's default size (often 8 MiB) enough
// to crowd out the system's store.
#ifndef GAUSS_PLATFORM_WORKER_THREAD_H_
#define GAUSS_PLATFORM_WORKER_THREAD_H_

#include <cstddef>
#include <functional>
#include <memory>

namespace gauss::platform {

class WorkerThread {
 public:
  static constexpr std::size_t kStackBytes = std::size_t{256} << 10;

  // Starts body on a new thread. Throws std::system_error where the host
  // starts no more threads, std::bad_alloc where memory is short.
  explicit WorkerThread(std::function<void()> body);
  // Waits for body to return.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

 private:
  struct Host;
  std::unique_ptr<Host> host_;
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_WORKER_THREAD_H_
