// A stop asked for from a thread of the test's own while a library call
// runs: once begun() holds (a sink has seen bytes) or at once, then after
// a short delay, so that the call is well inside its work.
#ifndef GAUSS_TESTS_SUPPORT_STOPPER_H_
#define GAUSS_TESTS_SUPPORT_STOPPER_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "gauss/stop.h"
#include "support/bounded_wait.h"
#include "support/environment.h"
#include "support/sanitized.h"

namespace gauss::testing_support {

class Stopper {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Stopper(std::function<bool()> begun = [] { return true; })
      : thread_([this, begun = std::move(begun)] {
          wait_for([&] { return begun() || done_.load(); });
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          asked_ = Clock::now();
          source_.request_stop();
        }) {}
  // The call has returned: the thread asks now if it has not yet.
  ~Stopper() { finish(); }
  Stopper(const Stopper&) = delete;
  Stopper& operator=(const Stopper&) = delete;

  StopToken token() const { return source_.get_token(); }

  // Seconds from the stop asked for to now, once the call has returned.
  double seconds_since_asked() {
    finish();
    return std::chrono::duration<double>(Clock::now() - asked_).count();
  }

 private:
  void finish() {
    done_.store(true);
    if (thread_.joinable()) thread_.join();
  }

  StopSource source_;
  std::atomic<bool> done_{false};
  Clock::time_point asked_;
  std::thread thread_;
};

// A stopped call ends within this, also on a slow or busy machine: a
// fraction of a second is the aim, the end of the work without the stop
// would be seconds later. Under an emulator or a sanitizer, where one panel
// of the elimination alone takes seconds and the whole work minutes, the
// bound grows with them.
inline double stop_seconds() { return emulated() || kSanitized ? 30.0 : 2.0; }

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_STOPPER_H_
