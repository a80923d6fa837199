// The progress line on a POSIX host: standard error, where it is a terminal.
#include <unistd.h>

#include "platform/console.h"
#include "platform/progress.h"

namespace gauss::platform {

std::unique_ptr<Progress> standard_error_progress(gauss::ProgressMode mode, Progress::Clock clock) {
  if (!progress_wanted(::isatty(1) == 1, ::isatty(2) == 1, mode)) {
    return std::make_unique<Progress>();
  }
  return std::make_unique<Progress>(standard_error(), std::move(clock));
}

}  // namespace gauss::platform
