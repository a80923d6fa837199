/*
 * Turns the program's arguments into a CommandLine, and that into the options of a run. Parsing
 * checks each value at once but keeps only its text beside its table row; run_options reads the
 * environment first and then replays those texts over it, so the command line wins. The parser and
 * the usage text both walk the driver's option table, so a row there serves both. The first fault,
 * or the first --help or --version, ends the parse.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver/quoted.h"
#include "gauss/solve.h"
#include "gauss/status.h"
#include "gauss/version.h"

namespace gauss::cli {

namespace {

using driver::OptionRow;
using driver::quoted;

// Starts from a fresh CommandLine, so a file or options parsed before the fault are dropped.
CommandLine wrong(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::kWrong;
  line.error = "gauss: " + problem + "; see 'gauss --help'\n";
  return line;
}

// Takes a flag; false where it ends the parse (--help, --version).
bool take_flag(const OptionRow& row, CommandLine& line) {
  // Help and version stop the parse but keep what came before: after "sys --version" the file is
  // still sys.
  switch (row.flag) {
    case driver::Flag::kQuiet:
      line.start.dialogue = false;
      return true;
    case driver::Flag::kHelp:
      line.action = CommandLine::Action::kHelp;
      return false;
    case driver::Flag::kVersion:
      line.action = CommandLine::Action::kVersion;
      return false;
    case driver::Flag::kNone:
      break;
  }
  return true;
}

// Keeps value for row, or says why it is wrong (empty where it is not).
std::string take_value(const OptionRow& row, const std::string& as_written, std::string value,
                       CommandLine& line) {
  // A scratch object: the row is asked only for its verdict here, and run_options stores the value
  // for real. The false marks a command line's value, for which --progress refuses the 0 that
  // GAUSS_PROGRESS accepts.
  gauss::Options checked;
  const driver::Taken taken = row.take(value, false, &checked);
  if (!taken.problem.empty()) return as_written + " " + quoted(value) + " " + taken.problem;
  // A repeated option is kept each time. The replay goes in order, so "--threads 1 --threads 7"
  // ends at 7.
  line.given.emplace_back(&row, std::move(value));
  return {};
}

// The exit statuses, as the usage gives them.
struct StatusWords {
  int status;
  const char* words;
};
// Listed in the order the usage prints them. The words carry no closing punctuation, because
// usage() adds the comma or the full stop.
constexpr StatusWords kStatuses[] = {
    {gauss::kCompleted, "solved"},
    {gauss::kNoSolution, "zero pivot (no solution)"},
    {gauss::kNoInput, "input ended before a file opened"},
    {gauss::kOutputFailed, "standard output could not be written"},
    {gauss::kUsage, "wrong command line"},
    {gauss::kCannotOpen, "FILE cannot be read"},
    {gauss::kReadFailed, "a read of FILE failed at its second reading"},
    {gauss::kNoMemory, "not enough memory"},
};

// text in lines of at most 80 characters, broken at blanks.
std::string wrapped(const std::string& text) {
  std::string out;
  std::size_t column = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string_view word(text.data() + from, to - from);
    // The 1 is the blank before the word: at column 76 a word of 3 still fits (80), one of 4
    // starts a new line. A word longer than 80 is not split and gets a line to itself.
    if (column > 0 && column + 1 + word.size() > 80) {
      out += '\n';
      column = 0;
    } else if (column > 0) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    // Steps over the blank; after the last word this passes the end and stops the loop.
    from = to + 1;
  }
  return out + "\n";
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  // Cleared by "--"; from then on each argument is a name, even "--help" or a second "--".
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is a name (standard input), as every name that does not begin with "-".
    if (!options || arg.size() < 2 || arg[0] != '-') {
      // Tests whether a name was given, not whether it is empty: an argument "" counts as the one
      // FILE.
      if (line.start.file) return wrong("one FILE at most, not " + quoted(arg) + " too");
      line.start.file = arg;
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg[1] != '-') {
      // Short options, bundled: -qh is -q -h; a value, where one is taken, is the rest or the
      // next argument.
      for (std::size_t k = 1; k < arg.size(); ++k) {
        // Names the single letter, so "-qx" reports '-x' and not the whole bundle.
        const std::string as_written{'-', arg[k]};
        const OptionRow* row = driver::find_option(arg[k]);
        if (row == nullptr) return wrong("unknown option " + quoted(as_written));
        if (row->take == nullptr) {
          if (!take_flag(*row, line)) return line;
          continue;
        }
        // For the last letter k + 1 equals the size, where substr gives an empty string and does
        // not throw.
        std::string value = arg.substr(k + 1);
        if (value.empty()) {
          if (i + 1 == args.size()) return wrong("option " + quoted(as_written) + " needs a value");
          value = args[++i];
        }
        const std::string problem = take_value(*row, as_written, std::move(value), line);
        if (!problem.empty()) return wrong(problem);
        // The value used up the rest of the bundle, so no letters are left to read.
        break;
      }
      continue;
    }
    const std::string_view given(arg);
    const std::size_t equals = given.find('=');
    // Only the first '=' divides, so a value may hold more of them. The name keeps its dashes for
    // the messages and loses them for the table lookup.
    const std::string_view name = given.substr(0, equals);
    const OptionRow* row = driver::find_option(name.substr(2));
    if (row == nullptr) return wrong("unknown option " + quoted(name));
    if (row->take == nullptr) {
      if (equals != std::string_view::npos) {
        return wrong("option " + quoted(name) + " takes no value");
      }
      if (!take_flag(*row, line)) return line;
      continue;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      // "--threads=" gives an empty value, which the row judges; it does not fall back to the next
      // argument.
      value = std::string(given.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like: "--threads -1" is judged as the value
      // -1, not as an option.
      value = args[++i];
    } else {
      return wrong("option " + quoted(name) + " needs a value");
    }
    const std::string problem = take_value(*row, std::string(name), std::move(value), line);
    if (!problem.empty()) return wrong(problem);
  }
  return line;
}

std::string usage() {
  std::string text =
      "Usage: gauss [OPTION]... [FILE]\n"
      "Solve the square system of linear equations A*x = b held in the text file FILE,\n"
      "one equation per line, and print the system three times, a check and the\n"
      "solution, always to the same bytes. Without FILE, ask for its name; FILE - is\n"
      "standard input.\n"
      "\n";
  // Each option in a column of 24, its words after it.
  const std::string indent(24, ' ');
  for (const OptionRow& row : driver::option_table()) {
    // Six blanks stand in for "  -q, " where a row has no letter, so the long names line up.
    std::string left = row.letter != 0 ? std::string("  -") + row.letter + ", " : "      ";
    left += std::string("--") + row.name;
    if (row.value != nullptr) left += std::string(" ") + row.value;
    // Pads to column 24 with at least one blank: "  -q, --quiet" is 13 characters and gets 11,
    // while a left part of 24 or more gets just one.
    left.resize(std::max(left.size() + 1, indent.size()), ' ');
    const std::string help = row.help();
    std::size_t from = 0;
    // Help text may hold several lines: the first stands beside the option, the others under the
    // blank indent. The piece after the last line feed is added below the loop.
    for (std::size_t to; (to = help.find('\n', from)) != std::string::npos; from = to + 1) {
      text += left + help.substr(from, to - from) + "\n";
      left = indent;
    }
    text += left + help.substr(from) + "\n";
  }
  text += "      --                end the options: what follows is FILE\n\n";
  std::string variables;
  for (const OptionRow& row : driver::option_table()) {
    if (row.variable == nullptr) continue;
    if (!variables.empty()) variables += ", ";
    variables += row.variable;
  }
  text += wrapped("An option takes the place of its environment variable (" + variables +
                  "). No option changes the listings.");
  std::string statuses = "Exit status:";
  for (std::size_t k = 0; k < std::size(kStatuses); ++k) {
    // Appended piece by piece: GCC 12 warns falsely of " " + std::to_string(...).
    statuses += ' ';
    statuses += std::to_string(kStatuses[k].status);
    statuses += ' ';
    statuses += kStatuses[k].words;
    statuses += k + 1 < std::size(kStatuses) ? ',' : '.';
  }
  return text + "\n" + wrapped(statuses) + "The manual page, gauss(1), says more.\n";
}

std::string version_text() {
  std::string kernels;
  for (const std::string& name : gauss::kernels()) kernels += (kernels.empty() ? "" : ", ") + name;
  // The last kernel is shown as the choice of auto, so the order of kernels() matters here, and
  // back() needs the list not to be empty.
  return std::string("gauss ") + gauss::version() + "\nkernels this processor runs: " + kernels +
         " (auto takes " + gauss::kernels().back() + ")\n";
}

gauss::Options run_options(const CommandLine& line, const driver::Lookup& lookup,
                           std::vector<std::string>* warnings) {
  // Compares the names as text. Rows without a variable are passed over first, since strcmp can't
  // take null.
  const auto overridden = [&](const char* variable) {
    return std::any_of(line.given.begin(), line.given.end(), [&](const auto& option) {
      return option.first->variable != nullptr && std::strcmp(option.first->variable, variable) == 0;
    });
  };
  gauss::Options options = driver::options_from_environment(
      [&](const char* name) -> const char* { return overridden(name) ? nullptr : lookup(name); },
      warnings);
  // The verdict is not looked at again: parse_command_line has already put each value through the
  // same take with the same false.
  for (const auto& [row, value] : line.given) row->take(value, false, &options);
  return options;
}

}  // namespace gauss::cli
