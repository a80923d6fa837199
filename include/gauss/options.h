// The settings of a solve or a run, passed in as a value: how many threads,
// which block kernel, whether the progress line shows. None of them ever
// changes a result.
#ifndef GAUSS_OPTIONS_H_
#define GAUSS_OPTIONS_H_

#include <string>

#include "gauss/stop.h"

namespace gauss {

// The most threads a solve or a run takes.
inline constexpr int kMaxThreads = 256;

// When the progress line of a long run shows on standard error.
enum class ProgressMode {
  kAuto,    // where standard error is a terminal and standard output is not
  kAlways,  // on standard error, whatever it is
  kNever,
};

struct Options {
  // 0: one per processor online; else 1 to kMaxThreads.
  int threads = 0;
  // "auto": the fastest kernel this processor runs; else one of the names
  // kernels() lists ("scalar" is always there).
  std::string kernel = "auto";
  ProgressMode progress = ProgressMode::kAuto;
  // A call stops, throwing gauss::Cancelled (gauss/cancelled.h), once a stop
  // is requested on the StopSource (gauss/stop.h) this token came from.
  // Copies of the options share it; by default it never stops.
  StopToken stop;
};

}  // namespace gauss

#endif  // GAUSS_OPTIONS_H_
