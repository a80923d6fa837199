// What a library call that reads, eliminates or prints sets up before its
// work: the floating-point mode it defines for its thread, its options
// settled (throwing where they cannot be), their threads, and a progress
// that shows nothing but is where the work stops once options.stop asks.
#ifndef GAUSS_API_CALL_H_
#define GAUSS_API_CALL_H_

#include "driver/settings.h"
#include "gauss/options.h"
#include "platform/float_mode.h"
#include "platform/progress.h"
#include "platform/thread_pool.h"

namespace gauss {

struct Call {
  explicit Call(const Options& options)
      : settings(driver::settle(options)), pool(settings.threads) {
    unshown.stop_on(options.stop);
  }

  const platform::DefinedFloatMode mode;  // first made, last undone
  const driver::Settings settings;
  platform::ThreadPool pool;
  platform::Progress unshown;
};

}  // namespace gauss

#endif  // GAUSS_API_CALL_H_
