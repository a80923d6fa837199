// The progress of a long run as values, for a caller that shows it its own
// way (a bar, a page's message); gauss::run takes one in place of a sink
// for the progress line.
#ifndef GAUSS_PROGRESS_H_
#define GAUSS_PROGRESS_H_

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace gauss {

// The percentage the progress line shows for done of total: done·100/total
// rounded down, within 0 and 100; -1 where total is 0 (no amount: the
// phase alone). Precondition: done·100 fits (done at most the phase's total,
// a file's bytes or equations).
inline int progress_percent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return -1;
  return static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
}

class ProgressListener {
 public:
  virtual ~ProgressListener() = default;

  // The run is in phase, with done of its total finished. phase is one of
  // the library's own fixed texts ("counting the equations", "reading the
  // system", "printing the system", "eliminating", "printing the
  // triangular system", "reading the system again", "printing the check");
  // total is in the phase's own unit (the file's bytes, equations), 0 where
  // the amount is not known (done is then 0). Within a phase, done rises
  // from 0 and never passes total.
  //
  // Nothing is shown before the run's first phase began a second ago (a
  // short run calls nothing); from then on, at the start of each phase and,
  // within it, at most ten times a second as its work goes on.
  //
  // The calls come one at a time, never at once, each after the one before
  // it has returned, but not all from the caller's thread: those within a
  // phase may come from the run's worker threads. There, memory may be
  // short, so a listener that needs memory makes its room before the run.
  // What a call throws reaches the caller of the run, which stops.
  virtual void show(std::string_view phase, std::int64_t done, std::int64_t total) = 0;

  // What was shown is no longer current: at the end of the run, or before
  // a line on its error stream. Called only where show was called since
  // the last clear, and on the caller's thread.
  virtual void clear() = 0;
};

}  // namespace gauss

#endif  // GAUSS_PROGRESS_H_
