// The progress line on Windows: standard error, where it is a console.
#include <windows.h>

#include "platform/console.h"
#include "platform/progress.h"

namespace gauss::platform {

namespace {

// A console, not a file or a pipe: a character device that takes console
// modes (the null device is a character device too).
bool is_console(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(h, &mode) != 0;
}

}  // namespace

std::unique_ptr<Progress> standard_error_progress(gauss::ProgressMode mode, Progress::Clock clock) {
  if (!progress_wanted(is_console(STD_OUTPUT_HANDLE), is_console(STD_ERROR_HANDLE), mode)) {
    return std::make_unique<Progress>();
  }
  return std::make_unique<Progress>(standard_error(), std::move(clock));
}

}  // namespace gauss::platform
