#include "cli/command_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver/quoted.h"
#include "solver/block_kernel.h"

namespace gauss::cli {

namespace {

const char kHint[] = "; see 'gauss --help'\n";

std::string kernel_names() {
  std::string names = "auto";
  for (const solver::NamedKernel& k : solver::available_kernels()) names += std::string(", ") + k.name;
  return names;
}

// Why value is not one of the option's, or empty where it is; sets the option.
std::string take_threads(std::string_view value, CommandLine& line) {
  long n = 0;
  bool digits = !value.empty();
  for (const char c : value) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    // Saturates, so no count of digits overflows.
    n = std::min<long>(n * 10 + (c - '0'), gauss::kMaxThreads + 1);
  }
  if (!digits || n < 1 || n > gauss::kMaxThreads) {
    return "is not a whole number from 1 to " + std::to_string(gauss::kMaxThreads);
  }
  line.threads = static_cast<int>(n);
  return {};
}

std::string take_kernel(std::string_view value, CommandLine& line) {
  if (value != "auto" && solver::find_kernel(value) == nullptr) {
    return "is not one of " + kernel_names();
  }
  line.kernel = std::string(value);
  return {};
}

std::string take_progress(std::string_view value, CommandLine& line) {
  if (value == "auto") {
    line.progress = gauss::ProgressMode::kAuto;
  } else if (value == "always") {
    line.progress = gauss::ProgressMode::kAlways;
  } else if (value == "never") {
    line.progress = gauss::ProgressMode::kNever;
  } else {
    return "is not auto, always or never";
  }
  return {};
}

struct ValueOption {
  std::string_view name;
  std::string (*take)(std::string_view value, CommandLine& line);
};

constexpr ValueOption kValueOptions[] = {
    {"--threads", take_threads},
    {"--kernel", take_kernel},
    {"--progress", take_progress},
};

CommandLine wrong(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::kWrong;
  line.error = "gauss: " + problem + kHint;
  return line;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is a name, as every name that does not begin with "-".
    if (!options || arg.size() < 2 || arg[0] != '-') {
      if (line.start.file) return wrong("one FILE at most, not " + driver::quoted(arg) + " too");
      line.start.file = arg;
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    if (arg == "--quiet" || arg == "-q") {
      line.start.dialogue = false;
      continue;
    }
    const std::string_view given(arg);
    const std::size_t equals = given.find('=');
    const std::string_view name = given.substr(0, equals);
    const ValueOption* option = nullptr;
    for (const ValueOption& o : kValueOptions) {
      if (o.name == name) option = &o;
    }
    if (option == nullptr) return wrong("unknown option " + driver::quoted(name));
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = given.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return wrong("option " + driver::quoted(name) + " needs a value");
    }
    const std::string problem = option->take(value, line);
    if (!problem.empty()) return wrong(std::string(name) + " " + driver::quoted(value) + " " + problem);
  }
  return line;
}

std::string usage() {
  return "Usage: gauss [OPTION]... [FILE]\n"
         "Solve the square system of linear equations A*x = b held in the text file FILE,\n"
         "one equation per line, and print the system three times, a check and the\n"
         "solution, always to the same bytes. Without FILE, ask for its name.\n"
         "\n"
         "  --threads N       use N threads, 1 to " +
         std::to_string(gauss::kMaxThreads) +
         " (default: one per processor online)\n"
         "  --kernel NAME     the elimination's inner loop: " +
         kernel_names() +
         "\n"
         "                    (default: auto, the fastest)\n"
         "  --progress WHEN   the progress line on standard error: auto, always, never\n"
         "                    (default: auto, where only standard error is a terminal)\n"
         "  -q, --quiet       leave out the screen clearing and the prompt\n"
         "  -h, --help        show this help and exit\n"
         "      --version     show the version and exit\n"
         "  --                end the options: what follows is FILE\n"
         "\n"
         "An option takes the place of its environment variable (GAUSS_THREADS,\n"
         "GAUSS_KERNEL, GAUSS_PROGRESS). No option changes the listings.\n"
         "\n"
         "Exit status: 0 solved, 1 zero pivot (no solution), 2 input ended before a\n"
         "file opened, 3 standard output could not be written, 64 wrong command line,\n"
         "66 FILE cannot be read, 74 a read of FILE failed at its second reading,\n"
         "255 not enough memory.\n"
         "The manual page, gauss(1), says more.\n";
}

gauss::Options run_options(const CommandLine& line, const driver::Lookup& lookup,
                           std::vector<std::string>* warnings) {
  const auto overridden = [&](const char* name) {
    return (line.threads && std::strcmp(name, "GAUSS_THREADS") == 0) ||
           (line.kernel && std::strcmp(name, "GAUSS_KERNEL") == 0) ||
           (line.progress && std::strcmp(name, "GAUSS_PROGRESS") == 0);
  };
  gauss::Options options = driver::options_from_environment(
      [&](const char* name) -> const char* { return overridden(name) ? nullptr : lookup(name); },
      warnings);
  if (line.threads) options.threads = *line.threads;
  if (line.kernel) options.kernel = *line.kernel;
  if (line.progress) options.progress = *line.progress;
  return options;
}

}  // namespace gauss::cli
