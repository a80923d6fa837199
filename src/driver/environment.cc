#include "driver/environment.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "driver/quoted.h"
#include "solver/block_kernel.h"

namespace gauss::driver {

namespace {

void warn(std::vector<std::string>* warnings, const char* name, std::string_view value,
          const std::string& problem, const std::string& instead) {
  warnings->push_back("gauss: " + std::string(name) + "=" + quoted(value) + " " + problem +
                      "; using " + instead + "\n");
}

// Threads of GAUSS_THREADS; 0 for the default.
int threads_from(std::string_view value, std::vector<std::string>* warnings) {
  const std::string range = "a whole number from 1 to " + std::to_string(gauss::kMaxThreads);
  long n = 0;
  bool digits = true;
  for (const char c : value) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    // Saturates: anything past the most is the most.
    n = std::min<long>(n * 10 + (c - '0'), gauss::kMaxThreads + 1);
  }
  if (digits && n >= 1 && n <= gauss::kMaxThreads) return static_cast<int>(n);
  if (digits && n > gauss::kMaxThreads) {
    warn(warnings, "GAUSS_THREADS", value, "is more than " + std::to_string(gauss::kMaxThreads),
         std::to_string(gauss::kMaxThreads));
    return gauss::kMaxThreads;
  }
  warn(warnings, "GAUSS_THREADS", value, "is not " + range, "one thread per processor online");
  return 0;
}

std::string kernel_from(std::string_view value, std::vector<std::string>* warnings) {
  if (value == "auto" || solver::find_kernel(value) != nullptr) return std::string(value);
  std::string names;
  for (const solver::NamedKernel& k : solver::available_kernels()) names += std::string(", ") + k.name;
  warn(warnings, "GAUSS_KERNEL", value, "is not one of auto" + names, "auto");
  return "auto";
}

gauss::ProgressMode progress_from(std::string_view value, std::vector<std::string>* warnings) {
  if (value == "auto") return gauss::ProgressMode::kAuto;
  if (value == "always") return gauss::ProgressMode::kAlways;
  if (value == "never" || value == "0") return gauss::ProgressMode::kNever;
  warn(warnings, "GAUSS_PROGRESS", value, "is not auto, always, never or 0", "auto");
  return gauss::ProgressMode::kAuto;
}

}  // namespace

gauss::Options options_from_environment(const Lookup& lookup, std::vector<std::string>* warnings) {
  gauss::Options options;
  // Empty counts as unset: on Windows an empty value is no variable at all.
  const auto set = [&](const char* name) -> const char* {
    const char* v = lookup(name);
    return v != nullptr && v[0] != '\0' ? v : nullptr;
  };
  if (const char* v = set("GAUSS_THREADS")) options.threads = threads_from(v, warnings);
  if (const char* v = set("GAUSS_KERNEL")) options.kernel = kernel_from(v, warnings);
  if (const char* v = set("GAUSS_PROGRESS")) options.progress = progress_from(v, warnings);
  return options;
}

Lookup process_environment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

gauss::Options options_from_environment(std::vector<std::string>* warnings) {
  return options_from_environment(process_environment(), warnings);
}

}  // namespace gauss::driver
