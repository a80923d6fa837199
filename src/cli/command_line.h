// The program's command line: its options (the rows of the option table),
// which take the place of their environment variables, and the system
// file's name.
#ifndef GAUSS_CLI_COMMAND_LINE_H_
#define GAUSS_CLI_COMMAND_LINE_H_

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "driver/environment.h"
#include "driver/option_table.h"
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
  // The options given with their values, in order, each understood.
  std::vector<std::pair<const driver::OptionRow*, std::string>> given;
  gauss::Start start;
};

// The arguments after the program's name, in order: options (--name VALUE
// or --name=VALUE, a flag alone; short flags bundled as -qh) and at most
// one FILE, anywhere before "--", which ends the options. The first --help
// or --version wins over what follows it.
CommandLine parse_command_line(std::span<const std::string> args);

// The usage --help writes: every option of the table, and the exit statuses.
std::string usage();

// What --version writes: the version, and the kernels this processor runs.
std::string version_text();

// The options of the run: those of the environment that lookup reads, each
// one given on the command line taking its variable's place (so a variable
// it overrides is not looked at, nor warned about).
gauss::Options run_options(const CommandLine& line, const driver::Lookup& lookup,
                           std::vector<std::string>* warnings);

}  // namespace gauss::cli

#endif  // GAUSS_CLI_COMMAND_LINE_H_
