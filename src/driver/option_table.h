// The run's options, one row each: the one place that knows an option's
// names, its variable, its value and its words. The command line's parser,
// the environment's reader and the usage all walk it.
#ifndef GAUSS_DRIVER_OPTION_TABLE_H_
#define GAUSS_DRIVER_OPTION_TABLE_H_

#include <span>
#include <string>
#include <string_view>

#include "gauss/options.h"

namespace gauss::driver {

// What taking a value did.
struct Taken {
  std::string problem;  // empty where the value was understood
  std::string instead;  // where it was not: what the environment's reading uses in its place
};

// What a flag (an option without a value) asks of the command line.
enum class Flag { kNone, kQuiet, kHelp, kVersion };

struct OptionRow {
  const char* name;      // "threads", given as --threads
  char letter;           // the short form ('q' for -q), or 0
  const char* value;     // the value's name in the usage ("N"), or null for a flag
  const char* variable;  // the environment variable it takes the place of, or null
  Flag flag;             // kNone where it takes a value
  // The usage's words for it; a line feed starts another line.
  std::string (*help)();
  // Sets value's option in *options, or says why not: the command line's
  // rules, or the environment's (more forgiving) where from_environment.
  // Null for a flag.
  Taken (*take)(std::string_view value, bool from_environment, gauss::Options* options);
};

// Every option, in the usage's order.
std::span<const OptionRow> option_table();

// The row of --name or of -letter; null where there is none.
const OptionRow* find_option(std::string_view name);
const OptionRow* find_option(char letter);

// The names --kernel and GAUSS_KERNEL take on this processor, "auto"
// first: "auto, scalar, avx2".
std::string kernel_names();

}  // namespace gauss::driver

#endif  // GAUSS_DRIVER_OPTION_TABLE_H_
