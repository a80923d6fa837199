// The options as the program takes them from its environment.
#ifndef GAUSS_ENVIRONMENT_H_
#define GAUSS_ENVIRONMENT_H_

#include <string>
#include <vector>

#include "gauss/options.h"

namespace gauss {

// GAUSS_THREADS (decimal digits alone, 1 to kMaxThreads; more gives
// kMaxThreads), GAUSS_KERNEL (auto or a name kernels() lists) and
// GAUSS_PROGRESS (auto, always, never, or 0 for never). Unset or empty
// leaves an option at its default; a value not understood does too, and
// adds to *warnings one line (ending in a line feed) for standard error,
// naming the value and what is used instead.
Options options_from_environment(std::vector<std::string>* warnings);

}  // namespace gauss

#endif  // GAUSS_ENVIRONMENT_H_
