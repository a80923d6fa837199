/*
 * Limits progress reports by time and turns a requested stop into an exception. begin() and
 * advance() check for a stop first, then record the state and leave it to show() to decide by the
 * clock whether the listener hears of it. Without a listener they still check for a stop.
 */
#include "platform/progress.h"

#include <algorithm>
#include <chrono>

#include "gauss/cancelled.h"

namespace gauss::platform {

// line_ is declared before listener_, so it is already built when listener_ takes its pointer.
Progress::Progress(std::unique_ptr<ByteSink> line, Clock clock)
    : line_(std::make_unique<ProgressLine>(std::move(line))),
      listener_(line_.get()),
      clock_(std::move(clock)) {}

Progress::Progress(gauss::ProgressListener& listener, Clock clock)
    : listener_(&listener), clock_(std::move(clock)) {}

void Progress::check_stop() const {
  // One load of an atomic where a stop can come; none where it cannot.
  if (stop_.stop_requested()) throw gauss::Cancelled();
}

void Progress::begin(std::string_view phase, std::int64_t total) {
  check_stop();
  if (!listener_) return;
  const double now = clock_();
  if (start_ < 0) start_ = now;
  phase_.assign(phase);
  if (line_) line_->make_room(phase_);
  total_ = total;
  done_ = 0;
  phase_shown_ = false;
  show(now);
}

void Progress::advance(std::int64_t done) {
  check_stop();
  if (!listener_) return;
  done_ = total_ > 0 ? std::min(done, total_) : 0;
  show(clock_());
}

void Progress::show(double now) {
  if (now - start_ < kDelay) return;
  // A new phase passes at once; within a phase, a show at 5.00 s drops one at 5.05 s.
  if (phase_shown_ && now - shown_at_ < kInterval) return;
  listener_->show(phase_, done_, total_);
  shown_at_ = now;
  phase_shown_ = true;
  showing_ = true;
}

void Progress::clear() {
  if (!listener_ || !showing_) return;
  listener_->clear();
  // start_ stays, so a phase begun later shows without a new delay.
  showing_ = false;
  phase_shown_ = false;
}

bool progress_wanted(bool out_is_terminal, bool err_is_terminal, gauss::ProgressMode mode) {
  switch (mode) {
    case gauss::ProgressMode::kAlways:
      return true;
    case gauss::ProgressMode::kNever:
      return false;
    case gauss::ProgressMode::kAuto:
      break;
  }
  return err_is_terminal && !out_is_terminal;
}

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace gauss::platform
