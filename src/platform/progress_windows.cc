// The progress line on Windows: standard error, where it is a console.
#include <windows.h>

#include <algorithm>

#include "platform/progress.h"

namespace platform {

namespace {

// A console, not a file or a pipe: a character device that takes console
// modes (the null device is a character device too).
bool is_console(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(h, &mode) != 0;
}

class StderrSink : public ByteSink {
 public:
  void write(const char* data, std::size_t n) override {
    const HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    while (n > 0) {
      DWORD put = 0;
      const DWORD k = static_cast<DWORD>(std::min<std::size_t>(n, 1 << 16));
      // The line is a courtesy: its loss ends nothing.
      if (!::WriteFile(h, data, k, &put, nullptr) || put == 0) return;
      data += put;
      n -= put;
    }
  }
};

}  // namespace

std::unique_ptr<Progress> standard_error_progress(gauss::ProgressMode mode, Progress::Clock clock) {
  if (!progress_wanted(is_console(STD_OUTPUT_HANDLE), is_console(STD_ERROR_HANDLE), mode)) {
    return std::make_unique<Progress>();
  }
  return std::make_unique<Progress>(std::make_unique<StderrSink>(), std::move(clock));
}

}  // namespace platform
