/*
 * Walks the option table and, for each row with a variable, lets the row judge and store the value
 * that lookup finds. A refused value adds one warning and the walk goes on, so a single reading
 * can report several.
 */
#include "driver/environment.h"

#include <cstdlib>

#include "driver/option_table.h"
#include "driver/quoted.h"

namespace gauss::driver {

gauss::Options options_from_environment(const Lookup& lookup, std::vector<std::string>* warnings) {
  gauss::Options options;
  for (const OptionRow& row : option_table()) {
    if (row.variable == nullptr) continue;
    // Empty counts as unset: on Windows an empty value is no variable at all.
    const char* value = lookup(row.variable);
    if (value == nullptr || value[0] == '\0') continue;
    // The true marks an environment's value, which may be judged differently: 257 threads become
    // 256 here but are refused on the command line.
    const Taken taken = row.take(value, true, &options);
    if (!taken.problem.empty()) {
      warnings->push_back("gauss: " + std::string(row.variable) + "=" + quoted(value) + " " +
                          taken.problem + "; using " + taken.instead + "\n");
    }
  }
  return options;
}

Lookup process_environment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

gauss::Options options_from_environment(std::vector<std::string>* warnings) {
  return options_from_environment(process_environment(), warnings);
}

}  // namespace gauss::driver
