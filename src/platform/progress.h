// The progress of a long run: what phase it is in and how far, shown to a
// listener, at most so often. The progress line on standard error, while
// the run's output goes to a file, is one such listener; it never touches
// standard output.
#ifndef GAUSS_PLATFORM_PROGRESS_H_
#define GAUSS_PLATFORM_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gauss/options.h"
#include "gauss/progress.h"
#include "gauss/stop.h"
#include "platform/byte_source.h"
#include "platform/progress_line.h"

namespace gauss::platform {

class Progress {
 public:
  // Seconds from any fixed moment, never going back.
  using Clock = std::function<double()>;

  // The progress shows once the run's first phase began this long ago; a
  // run shorter than that shows nothing.
  static constexpr double kDelay = 1.0;
  // Within a phase the line is rewritten at most this often.
  static constexpr double kInterval = 0.1;

  // Shows nothing.
  Progress() = default;
  // Writes the progress line (ProgressLine) to line.
  Progress(std::unique_ptr<ByteSink> line, Clock clock);
  // Shows to listener, which outlives this.
  Progress(gauss::ProgressListener& listener, Clock clock);

  // From here on begin() and advance() throw gauss::Cancelled once a stop
  // is requested on stop: they are the points between a phase's steps
  // where its work can end.
  void stop_on(StopToken stop) { stop_ = std::move(stop); }

  // A phase of the run begins: its name and its amount of work in any unit
  // (0 where it is not known: the name shows alone).
  void begin(std::string_view phase, std::int64_t total);
  // done of the current phase's total is finished (shown as total where it
  // is more).
  void advance(std::int64_t done);
  // Tells the listener that what it shows is done with, if it shows.
  void clear();
  // All of these are called one at a time: from the run's thread, or from
  // the hand-overs of work done in order, which follow one another.

 private:
  void show(double now);
  void check_stop() const;

  StopToken stop_;
  std::unique_ptr<ProgressLine> line_;  // where this writes the line itself
  gauss::ProgressListener* listener_ = nullptr;
  Clock clock_;
  double start_ = -1;  // when the first phase began
  double shown_at_ = 0;
  // The phase's name, copied by begin() alone: advance() may run on a
  // worker, which must not allocate (its memory may be short, or it may
  // start an allocator arena of its own).
  std::string phase_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  bool phase_shown_ = false;
  bool showing_ = false;  // shown since the last clear
};

// Whether a run shows the line: always or never where the mode says so;
// by default where standard error is a terminal and standard output is not
// (the usual gauss > out.txt).
bool progress_wanted(bool out_is_terminal, bool err_is_terminal, gauss::ProgressMode mode);

// A clock for Progress: the host's steady clock.
double steady_seconds();

// The progress of a run of this process: on standard error where
// progress_wanted says so, else one that shows nothing.
std::unique_ptr<Progress> standard_error_progress(gauss::ProgressMode mode,
                                                  Progress::Clock clock = steady_seconds);

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_PROGRESS_H_
