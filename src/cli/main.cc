// The program: its command line, then the library's run over the process's
// standard streams, with the options the command line and the environment
// set.
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_line.h"
#include "gauss/run.h"

namespace {

// The help or the version, with the status of its writing.
int write_out(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return gauss::kCompleted;
  }
  const std::string why = std::error_code(errno, std::generic_category()).message();
  std::fprintf(stderr, "gauss: cannot write standard output: %s\n", why.c_str());
  return gauss::kOutputFailed;
}

}  // namespace

int main(int argc, char** argv) {
  gauss::prepare_process();
  try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const gauss::cli::CommandLine line = gauss::cli::parse_command_line(args);
    switch (line.action) {
      case gauss::cli::CommandLine::Action::kHelp:
        return write_out(gauss::cli::usage());
      case gauss::cli::CommandLine::Action::kVersion:
        return write_out(gauss::cli::version_text());
      case gauss::cli::CommandLine::Action::kWrong:
        std::fputs(line.error.c_str(), stderr);
        return gauss::kUsage;
      case gauss::cli::CommandLine::Action::kRun:
        break;
    }
    std::vector<std::string> warnings;
    const gauss::Options options =
        gauss::cli::run_options(line, gauss::driver::process_environment(), &warnings);
    return gauss::run_standard(line.start, options, warnings);
  } catch (const std::bad_alloc&) {
    // Not even the options fitted: nothing has been written yet.
    return gauss::kNoMemory;
  }
}
