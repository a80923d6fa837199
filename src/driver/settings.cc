/*
 * Turns options into Settings, checking the thread count before the kernel name, so options wrong
 * in both report the threads.
 */
#include "driver/settings.h"

#include <stdexcept>
#include <string>

#include "platform/thread_pool.h"

namespace gauss::driver {

Settings settle(const gauss::Options& options) {
  if (options.threads < 0 || options.threads > gauss::kMaxThreads) {
    throw std::invalid_argument("threads must be from 0 to " + std::to_string(gauss::kMaxThreads) +
                                ", not " + std::to_string(options.threads));
  }
  const int threads = options.threads == 0 ? platform::processors_online() : options.threads;
  // The last entry wins, so the order of available_kernels() decides what "auto" means, and the
  // list must not be empty.
  if (options.kernel == "auto") return {threads, solver::available_kernels().back().kernel};
  const solver::NamedKernel* named = solver::find_kernel(options.kernel);
  if (named == nullptr) {
    throw std::invalid_argument("no kernel '" + options.kernel + "' on this processor");
  }
  return {threads, named->kernel};
}

}  // namespace gauss::driver
