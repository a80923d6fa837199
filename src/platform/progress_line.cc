#include "platform/progress_line.h"

#include <algorithm>

namespace gauss::platform {

void ProgressLine::make_room(std::string_view phase) {
  // "\r", the phase, " 100%", blanks over a longer line, or a whole line of
  // blanks between two "\r".
  text_.reserve(std::max(phase.size() + 6, width_) + 2);
}

void ProgressLine::show(std::string_view phase, std::int64_t done, std::int64_t total) {
  std::string& text = text_;
  text.assign(1, '\r');
  text += phase;
  if (const int percent = gauss::progress_percent(done, total); percent >= 0) {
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
}

void ProgressLine::clear() {
  if (width_ == 0) return;
  std::string& text = text_;
  text.assign(width_ + 2, ' ');
  text.front() = text.back() = '\r';
  line_->write(text.data(), text.size());
  width_ = 0;
}

}  // namespace gauss::platform
