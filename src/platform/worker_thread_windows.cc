#include "platform/worker_thread.h"

#include <thread>
#include <utility>

#include "platform/float_mode.h"

namespace gauss::platform {

// Windows reserves a thread's stack without committing it, and no limit on
// address space applies: the standard thread serves.
struct WorkerThread::Host {
  std::thread thread;
};

WorkerThread::WorkerThread(std::function<void()> body) : host_(std::make_unique<Host>()) {
  host_->thread = std::thread([body = std::move(body)] {
    const DefinedFloatMode mode;  // whatever mode the thread starts in
    body();
  });
}

WorkerThread::~WorkerThread() { host_->thread.join(); }

}  // namespace gauss::platform
