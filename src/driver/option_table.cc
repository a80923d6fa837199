/*
 * Turns an option's text value into a field of gauss::Options by way of a fixed table of rows. A
 * caller finds a row with find_option, or walks option_table, and calls the row's take, which sets
 * the field and returns an empty Taken, or returns the problem and the words for what stands in.
 * The help texts are functions, so that the kernel list is put together when asked for.
 */
#include "driver/option_table.h"

#include <algorithm>

#include "solver/block_kernel.h"

namespace gauss::driver {

namespace {

const std::string kMost = std::to_string(gauss::kMaxThreads);

// Decimal digits alone, 1 to kMaxThreads; the environment takes more as the most.
Taken take_threads(std::string_view value, bool from_environment, gauss::Options* options) {
  long n = 0;
  // An empty value skips the loop, so it must start out as not a number.
  bool digits = !value.empty();
  for (const char c : value) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    // Saturates, so no count of digits overflows.
    n = std::min<long>(n * 10 + (c - '0'), gauss::kMaxThreads + 1);
  }
  if (digits && n >= 1 && n <= gauss::kMaxThreads) {
    options->threads = static_cast<int>(n);
    return {};
  }
  // This is a problem and a setting at once: the maximum is stored although the value is reported.
  // A saturated n, kMaxThreads + 1, still lands here.
  if (from_environment && digits && n > gauss::kMaxThreads) {
    options->threads = gauss::kMaxThreads;
    return {"is more than " + kMost, kMost};
  }
  // options->threads is left as it was, so the default described here is whatever the caller
  // started with.
  return {"is not a whole number from 1 to " + kMost, "one thread per processor online"};
}

Taken take_kernel(std::string_view value, bool, gauss::Options* options) {
  // "auto" is accepted before the lookup, as it is a choice and not a kernel's name.
  if (value != "auto" && solver::find_kernel(value) == nullptr) {
    return {"is not one of " + kernel_names(), "auto"};
  }
  options->kernel = std::string(value);
  return {};
}

// The environment also takes 0 for never, as such variables often do.
Taken take_progress(std::string_view value, bool from_environment, gauss::Options* options) {
  if (value == "auto") {
    options->progress = gauss::ProgressMode::kAuto;
  } else if (value == "always") {
    options->progress = gauss::ProgressMode::kAlways;
  } else if (value == "never" || (from_environment && value == "0")) {
    options->progress = gauss::ProgressMode::kNever;
  } else {
    return {from_environment ? "is not auto, always, never or 0" : "is not auto, always or never",
            "auto"};
  }
  return {};
}

const OptionRow kRows[] = {
    {"threads", 0, "N", "GAUSS_THREADS", Flag::kNone,
     [] { return "use N threads, 1 to " + kMost + "\n(default: one per processor online)"; },
     take_threads},
    {"kernel", 0, "NAME", "GAUSS_KERNEL", Flag::kNone,
     [] { return "the elimination's inner loop: " + kernel_names() + "\n(default: auto, the fastest)"; },
     take_kernel},
    {"progress", 0, "WHEN", "GAUSS_PROGRESS", Flag::kNone,
     [] {
       // The explicit std::string gives the lambda the return type that the help pointer needs; a
       // bare literal would return const char*.
       return std::string(
           "the progress line on standard error: auto, always, never\n"
           "(default: auto, where only standard error is a terminal)");
     },
     take_progress},
    {"quiet", 'q', nullptr, nullptr, Flag::kQuiet,
     [] { return std::string("leave out the screen clearing and the prompt"); }, nullptr},
    {"help", 'h', nullptr, nullptr, Flag::kHelp, [] { return std::string("show this help and exit"); },
     nullptr},
    {"version", 0, nullptr, nullptr, Flag::kVersion,
     [] { return std::string("show the version and the kernels, and exit"); },
     nullptr},
};

}  // namespace

std::span<const OptionRow> option_table() { return kRows; }

const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : kRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

const OptionRow* find_option(char letter) {
  for (const OptionRow& row : kRows) {
    // Rows without a short form hold 0, so without this test a null letter would match "threads".
    if (letter != 0 && row.letter == letter) return &row;
  }
  return nullptr;
}

std::string kernel_names() {
  std::string names = "auto";
  for (const solver::NamedKernel& k : solver::available_kernels()) names += std::string(", ") + k.name;
  return names;
}

}  // namespace gauss::driver
