/*
 * Checks the command line from its arguments to the options of a run. Tables of cases go through
 * parse, and options_of or run_options then resolves the result against a map that stands in for
 * the environment, so the process's own variables play no part. Faults are compared as whole
 * messages, except where the text depends on the processor's kernels. The last two tests read the
 * usage and version texts for what they must name.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gauss/solve.h"
#include "gauss/status.h"
#include "gauss/version.h"

namespace gauss {

namespace {

using Action = cli::CommandLine::Action;

cli::CommandLine parse(const std::vector<std::string>& args) {
  return cli::parse_command_line(args);
}

// A variable's value from a table, as the process's environment gives it.
driver::Lookup lookup_in(const std::map<std::string, std::string>& environment) {
  // Holds the map by reference and hands out pointers into its strings, so the map must outlive
  // the Lookup and stay unchanged while it is used.
  return [&environment](const char* name) -> const char* {
    const auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  };
}

// The options a run of args gets with nothing in its environment.
gauss::Options options_of(const cli::CommandLine& line) {
  std::vector<std::string> warnings;
  // The temporary empty map lives until the end of this full expression, by which time run_options
  // has returned.
  const gauss::Options o = cli::run_options(line, lookup_in({}), &warnings);
  // With no variable set there is nothing to warn about, so a warning here fails whichever test
  // called.
  EXPECT_TRUE(warnings.empty());
  return o;
}

TEST(CommandLine, OptionsAndTheFile) {
  // threads 0 is the default, where no number was asked for. A file of {} means no FILE at all,
  // unlike "", which is a FILE with an empty name.
  const struct {
    std::vector<std::string> args;
    Action action;
    int threads;
    std::string kernel;
    gauss::ProgressMode progress;
    std::optional<std::string> file;
    bool dialogue;
  } cases[] = {
      {{}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, {}, true},
      {{"sys"}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, "sys", true},
      {{"--threads", "4", "sys"}, Action::kRun, 4, "auto", gauss::ProgressMode::kAuto, "sys", true},
      {{"sys", "--threads=256"}, Action::kRun, 256, "auto", gauss::ProgressMode::kAuto, "sys", true},
      {{"--threads", "1", "--threads", "7"}, Action::kRun, 7, "auto", gauss::ProgressMode::kAuto, {},
       true},
      {{"--kernel", "scalar", "--progress", "never"}, Action::kRun, 0, "scalar",
       gauss::ProgressMode::kNever, {}, true},
      {{"--kernel=auto", "--progress=always"}, Action::kRun, 0, "auto",
       gauss::ProgressMode::kAlways, {}, true},
      {{"--progress", "auto", "-q"}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, {}, false},
      {{"--quiet", "x"}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, "x", false},
      {{"-qq", "x"}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, "x", false},
      // "-" is a name; after "--" everything is.
      {{"-"}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, "-", true},
      {{"--", "--help"}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, "--help", true},
      {{"--", "-q"}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, "-q", true},
      {{""}, Action::kRun, 0, "auto", gauss::ProgressMode::kAuto, "", true},
      {{"--help", "--bogus"}, Action::kHelp, 0, "auto", gauss::ProgressMode::kAuto, {}, true},
      {{"-h"}, Action::kHelp, 0, "auto", gauss::ProgressMode::kAuto, {}, true},
      // Bundled: -q then -h, which wins over what follows it.
      {{"-qh", "--bogus"}, Action::kHelp, 0, "auto", gauss::ProgressMode::kAuto, {}, false},
      {{"-hx"}, Action::kHelp, 0, "auto", gauss::ProgressMode::kAuto, {}, true},
      {{"sys", "--version", "--help"}, Action::kVersion, 0, "auto", gauss::ProgressMode::kAuto, "sys",
       true},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Brackets mark where each argument starts and ends, so an empty one still shows, as [].
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const cli::CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, "");
    // Resolved for help and version as well: those cases give no option with a value before the
    // stop, so the defaults are expected.
    const gauss::Options o = options_of(line);
    EXPECT_EQ(o.threads, c.threads);
    EXPECT_EQ(o.kernel, c.kernel);
    EXPECT_EQ(o.progress, c.progress);
    // Compares optionals, so a missing file and an empty name are not taken for each other.
    EXPECT_EQ(line.start.file, c.file);
    EXPECT_EQ(line.start.dialogue, c.dialogue);
  }
}

TEST(CommandLine, WrongOnesSayWhatInOneLine) {
  // Kept out of the table, as the same ending follows each message.
  const std::string hint = "; see 'gauss --help'\n";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "gauss: unknown option '--bogus'"},
      {{"-x", "sys"}, "gauss: unknown option '-x'"},
      {{"--threads"}, "gauss: option '--threads' needs a value"},
      {{"sys", "--kernel"}, "gauss: option '--kernel' needs a value"},
      {{"--threads", "0"}, "gauss: --threads '0' is not a whole number from 1 to 256"},
      {{"--threads", "257"}, "gauss: --threads '257' is not a whole number from 1 to 256"},
      {{"--threads", "99999999999"},
       "gauss: --threads '99999999999' is not a whole number from 1 to 256"},
      {{"--threads", "abc"}, "gauss: --threads 'abc' is not a whole number from 1 to 256"},
      {{"--threads", "-1"}, "gauss: --threads '-1' is not a whole number from 1 to 256"},
      {{"--threads="}, "gauss: --threads '' is not a whole number from 1 to 256"},
      {{"--threads", " 4"}, "gauss: --threads ' 4' is not a whole number from 1 to 256"},
      {{"--progress", "sometimes"}, "gauss: --progress 'sometimes' is not auto, always or never"},
      {{"--progress=\t"}, "gauss: --progress '\\x09' is not auto, always or never"},
      {{"a", "b"}, "gauss: one FILE at most, not 'b' too"},
      {{"--", "a", "b"}, "gauss: one FILE at most, not 'b' too"},
      // The first fault is the one named, even before --help.
      {{"--bogus", "--help"}, "gauss: unknown option '--bogus'"},
      // A flag takes no value; a bundle names the letter it does not know.
      {{"--quiet=1"}, "gauss: option '--quiet' takes no value"},
      {{"--help="}, "gauss: option '--help' takes no value"},
      {{"--version=2", "sys"}, "gauss: option '--version' takes no value"},
      {{"-qx"}, "gauss: unknown option '-x'"},
      // An environment's value is no command line's.
      {{"--progress", "0"}, "gauss: --progress '0' is not auto, always or never"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const cli::CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, Action::kWrong);
    // The whole text must match, so nothing may follow the first fault. A tab in a value has to
    // come out as \x09 for the message to stay one line.
    EXPECT_EQ(line.error, c.error + hint);
  }
  // A kernel that is not there names those that are.
  const cli::CommandLine line = parse({"--kernel", "fastest"});
  EXPECT_EQ(line.action, Action::kWrong);
  // Only the start and the end are fixed: the kernels named after scalar depend on the processor
  // that runs the test.
  EXPECT_TRUE(line.error.starts_with("gauss: --kernel 'fastest' is not one of auto, scalar"))
      << line.error;
  EXPECT_TRUE(line.error.ends_with(hint)) << line.error;
}

TEST(CommandLine, AnOptionTakesItsVariablesPlaceAndNoOther) {
  // Each option alone, with each variable set to junk: the option's own variable is neither
  // read nor warned about; every other one still is, once, and its option stays at its default.
  const struct {
    std::vector<std::string> args;
    const char* variable;  // the option's own
  } options[] = {
      {{"--threads", "3"}, "GAUSS_THREADS"},
      {{"--kernel", "scalar"}, "GAUSS_KERNEL"},
      {{"--progress", "never"}, "GAUSS_PROGRESS"},
  };
  // Three options against three junk variables make nine pairs, of which three meet an option with
  // its own variable.
  for (const auto& option : options) {
    const cli::CommandLine line = parse(option.args);
    // The options compared below mean something only if the line was understood, so the test stops
    // here otherwise.
    ASSERT_EQ(line.action, Action::kRun);
    // What the option gives in an empty environment. Matching it later shows both that the option
    // kept its value and that the junk changed no other.
    const gauss::Options alone = options_of(line);
    for (const char* junk : {"GAUSS_THREADS", "GAUSS_KERNEL", "GAUSS_PROGRESS"}) {
      SCOPED_TRACE(option.args[0] + " with " + junk + "=junk");
      // One variable at a time, so the expected count of warnings is exactly zero or one.
      const std::map<std::string, std::string> environment = {{junk, "junk"}};
      std::vector<std::string> warnings;
      const gauss::Options o = cli::run_options(line, lookup_in(environment), &warnings);
      EXPECT_EQ(o.threads, alone.threads);
      EXPECT_EQ(o.kernel, alone.kernel);
      EXPECT_EQ(o.progress, alone.progress);
      // Made a std::string so that the characters are compared and not the two pointers.
      if (std::string(junk) == option.variable) {
        EXPECT_TRUE(warnings.empty());
      } else {
        // An assertion and not an expectation, because warnings[0] is read next and must exist.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].starts_with("gauss: " + std::string(junk) + "='junk' "))
            << warnings[0];
      }
    }
  }
  // Understood variables still count where no option replaces them.
  const std::map<std::string, std::string> environment = {
      {"GAUSS_THREADS", "5"}, {"GAUSS_KERNEL", "scalar"}, {"GAUSS_PROGRESS", "0"}};
  std::vector<std::string> warnings;
  const gauss::Options o =
      cli::run_options(parse({"--threads", "2"}), lookup_in(environment), &warnings);
  // The option's 2 replaces the 5 of GAUSS_THREADS, while the other two variables keep their
  // effect. GAUSS_PROGRESS=0 means never, a spelling that only the variable accepts.
  EXPECT_EQ(o.threads, 2);
  EXPECT_EQ(o.kernel, "scalar");
  EXPECT_EQ(o.progress, gauss::ProgressMode::kNever);
  EXPECT_TRUE(warnings.empty());
}

TEST(CommandLine, UsageNamesEveryOptionAndStatus) {
  const std::string text = cli::usage();
  // Options are looked for with their value words, so a usage that lost the N of --threads N would
  // fail too.
  for (const char* option : {"--threads N", "--kernel NAME", "--progress WHEN", "-q, --quiet",
                             "-h, --help", "--version", "[FILE]", "GAUSS_THREADS", "GAUSS_KERNEL",
                             "GAUSS_PROGRESS"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  for (const int status : {gauss::kCompleted, gauss::kNoSolution, gauss::kNoInput,
                           gauss::kOutputFailed, gauss::kUsage, gauss::kCannotOpen,
                           gauss::kReadFailed, gauss::kNoMemory}) {
    // The blanks on both sides keep a status from being found inside a longer number.
    const std::string spelled = ' ' + std::to_string(status) + ' ';
    EXPECT_NE(text.find(spelled), std::string::npos) << status;
  }
  // Lines of a terminal's width.
  for (std::size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1) {
    // to - from leaves out the line feed, so a line may hold 80 characters before it. This covers
    // the option rows as well, which usage() does not wrap.
    EXPECT_LE(to - from, 80u) << text.substr(from, to - from);
  }
}

TEST(CommandLine, VersionNamesTheKernelsThisProcessorRuns) {
  const std::string text = cli::version_text();
  EXPECT_TRUE(text.starts_with(std::string("gauss ") + gauss::version() + "\n")) << text;
  std::string names;
  // Joined as version_text joins them, from the same list, so the test holds on any processor.
  for (const std::string& k : gauss::kernels()) names += (names.empty() ? "" : ", ") + k;
  // The ": " in front and the line feed behind pin the list at both ends: one name more or less,
  // or another order, would not match.
  EXPECT_NE(text.find(": " + names + " (auto takes " + gauss::kernels().back() + ")\n"),
            std::string::npos)
      << text;
}

}  // namespace

}  // namespace gauss
