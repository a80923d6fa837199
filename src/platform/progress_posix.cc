// The progress line on a POSIX host: standard error, where it is a terminal.
#include <unistd.h>

#include <cerrno>

#include "platform/progress.h"

namespace platform {

namespace {

class StderrSink : public ByteSink {
 public:
  void write(const char* data, std::size_t n) override {
    while (n > 0) {
      const ssize_t put = ::write(2, data, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        return;  // the line is a courtesy: its loss ends nothing
      }
      data += put;
      n -= static_cast<std::size_t>(put);
    }
  }
};

}  // namespace

std::unique_ptr<Progress> standard_error_progress(gauss::ProgressMode mode, Progress::Clock clock) {
  if (!progress_wanted(::isatty(1) == 1, ::isatty(2) == 1, mode)) {
    return std::make_unique<Progress>();
  }
  return std::make_unique<Progress>(std::make_unique<StderrSink>(), std::move(clock));
}

}  // namespace platform
