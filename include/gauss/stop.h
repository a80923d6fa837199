// Asking a call to stop from another thread, or from a signal handler:
// a StopSource and the StopTokens it hands out share one flag. The names
// and meanings are std::stop_source's and std::stop_token's, without
// callbacks; these are the library's own so that its headers need no
// <stop_token>, which some standard libraries still lack.
#ifndef GAUSS_STOP_H_
#define GAUSS_STOP_H_

#include <atomic>
#include <memory>
#include <utility>

namespace gauss {

class StopToken {
 public:
  // Never stops.
  StopToken() = default;

  bool stop_requested() const noexcept {
    return flag_ != nullptr && flag_->load(std::memory_order_acquire);
  }
  // Whether a stop can ever be requested on it.
  bool stop_possible() const noexcept { return flag_ != nullptr; }

 private:
  friend class StopSource;
  explicit StopToken(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}

  std::shared_ptr<const std::atomic<bool>> flag_;
};

class StopSource {
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler requests a stop");

 public:
  // Throws std::bad_alloc where its flag does not fit in memory.
  StopSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

  StopToken get_token() const { return StopToken(flag_); }
  // Returns whether this call made the request. A store to a lock-free
  // atomic, so a signal handler may call it.
  bool request_stop() noexcept { return !flag_->exchange(true, std::memory_order_acq_rel); }
  bool stop_requested() const noexcept { return flag_->load(std::memory_order_acquire); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace gauss

#endif  // GAUSS_STOP_H_
