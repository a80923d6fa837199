// The program's command line: its options, which override their
// environment variables, and the system file's name.
#ifndef GAUSS_CLI_COMMAND_LINE_H_
#define GAUSS_CLI_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/environment.h"
#include "gauss/options.h"
#include "gauss/start.h"

namespace gauss::cli {

struct CommandLine {
  enum class Action {
    kRun,
    kHelp,     // --help: the usage on standard output
    kVersion,  // --version
    kWrong,    // a bad option or value: error says what, for standard error
  };
  Action action = Action::kRun;
  std::string error;  // where kWrong: one line, ending in a line feed
  // The options given; unset ones come from the environment.
  std::optional<int> threads;
  std::optional<std::string> kernel;
  std::optional<gauss::ProgressMode> progress;
  gauss::Start start;
};

// The arguments after the program's name, in order: options (--name VALUE
// or --name=VALUE) and at most one FILE, anywhere before "--", which ends
// the options. The first --help or --version wins over what follows it.
CommandLine parse_command_line(std::span<const std::string> args);

// The usage --help writes: every option, one line each.
std::string usage();

// The options of the run: those of the environment that lookup reads, each
// one given on the command line taking its variable's place (so a variable
// it overrides is not looked at, nor warned about).
gauss::Options run_options(const CommandLine& line, const driver::Lookup& lookup,
                           std::vector<std::string>* warnings);

}  // namespace gauss::cli

#endif  // GAUSS_CLI_COMMAND_LINE_H_
