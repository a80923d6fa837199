// The options of a run or a solve made concrete: the pool's size and the
// block kernel.
#ifndef GAUSS_DRIVER_SETTINGS_H_
#define GAUSS_DRIVER_SETTINGS_H_

#include "gauss/options.h"
#include "solver/block_kernel.h"

namespace gauss::driver {

struct Settings {
  int threads;
  solver::BlockKernel kernel;
};

// Throws std::invalid_argument, naming the option, where options.threads
// is outside 0 to kMaxThreads or options.kernel is neither "auto" nor a
// kernel this processor runs.
Settings settle(const gauss::Options& options);

}  // namespace gauss::driver

#endif  // GAUSS_DRIVER_SETTINGS_H_
