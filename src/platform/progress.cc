#include "platform/progress.h"

#include <algorithm>
#include <chrono>

#include "gauss/cancelled.h"

namespace gauss::platform {

Progress::Progress(std::unique_ptr<ByteSink> line, Clock clock)
    : line_(std::move(line)), clock_(std::move(clock)) {}

void Progress::check_stop() const {
  // One load of an atomic where a stop can come; none where it cannot.
  if (stop_.stop_requested()) throw gauss::Cancelled();
}

void Progress::begin(std::string_view phase, std::int64_t total) {
  check_stop();
  if (!line_) return;
  const double now = clock_();
  if (start_ < 0) start_ = now;
  phase_.assign(phase);
  // "\r", the phase, " 100%", blanks over a longer line, or a whole line of
  // blanks between two "\r".
  text_.reserve(std::max(phase_.size() + 6, width_) + 2);
  total_ = total;
  done_ = 0;
  phase_shown_ = false;
  show(now);
}

void Progress::advance(std::int64_t done) {
  check_stop();
  if (!line_) return;
  done_ = done;
  show(clock_());
}

void Progress::show(double now) {
  if (now - start_ < kDelay) return;
  if (phase_shown_ && now - shown_at_ < kInterval) return;
  std::string& text = text_;
  text.assign(1, '\r');
  text += phase_;
  if (total_ > 0) {
    const auto percent = static_cast<int>(std::clamp<std::int64_t>(done_ * 100 / total_, 0, 100));
    text += percent < 10 ? "  " : " ";
    if (percent == 100) text += '1';
    if (percent >= 10) text += static_cast<char>('0' + percent / 10 % 10);
    text += static_cast<char>('0' + percent % 10);
    text += '%';
  }
  const std::size_t width = text.size() - 1;
  // Blanks over what is left of a longer line before it.
  if (width < width_) text.append(width_ - width, ' ');
  line_->write(text.data(), text.size());
  width_ = std::max(width, width_);
  shown_at_ = now;
  phase_shown_ = true;
}

void Progress::clear() {
  if (!line_ || width_ == 0) return;
  std::string& text = text_;
  text.assign(width_ + 2, ' ');
  text.front() = text.back() = '\r';
  line_->write(text.data(), text.size());
  width_ = 0;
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
