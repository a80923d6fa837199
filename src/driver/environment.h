// The run's options as the program takes them from its environment:
// GAUSS_THREADS, GAUSS_KERNEL and GAUSS_PROGRESS. A variable that is unset
// or empty leaves its option at its default; a value that is not
// understood does too (GAUSS_THREADS above the most threads gives the
// most), with one line for standard error that names the value and what is
// used instead.
#ifndef GAUSS_DRIVER_ENVIRONMENT_H_
#define GAUSS_DRIVER_ENVIRONMENT_H_

#include <functional>
#include <string>
#include <vector>

#include "gauss/options.h"

namespace gauss::driver {

// A variable's value, or null where it is unset.
using Lookup = std::function<const char*(const char* name)>;

// GAUSS_THREADS: a whole number from 1 to kMaxThreads, in decimal digits
// alone. GAUSS_KERNEL: auto, or the name of a kernel this processor runs.
// GAUSS_PROGRESS: auto, always, never, or 0 for never. Each line added to
// *warnings ends in a line feed.
gauss::Options options_from_environment(const Lookup& lookup, std::vector<std::string>* warnings);

// The process's environment.
Lookup process_environment();

// The same from the process's environment.
gauss::Options options_from_environment(std::vector<std::string>* warnings);

}  // namespace gauss::driver

#endif  // GAUSS_DRIVER_ENVIRONMENT_H_
