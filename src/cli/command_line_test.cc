#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace gauss {

namespace {

using Action = cli::CommandLine::Action;

cli::CommandLine parse(const std::vector<std::string>& args) {
  return cli::parse_command_line(args);
}

TEST(CommandLine, OptionsAndTheFile) {
  const struct {
    std::vector<std::string> args;
    Action action;
    std::optional<int> threads;
    std::optional<std::string> kernel;
    std::optional<gauss::ProgressMode> progress;
    std::optional<std::string> file;
    bool dialogue;
  } cases[] = {
      {{}, Action::kRun, {}, {}, {}, {}, true},
      {{"sys"}, Action::kRun, {}, {}, {}, "sys", true},
      {{"--threads", "4", "sys"}, Action::kRun, 4, {}, {}, "sys", true},
      {{"sys", "--threads=256"}, Action::kRun, 256, {}, {}, "sys", true},
      {{"--threads", "1", "--threads", "7"}, Action::kRun, 7, {}, {}, {}, true},
      {{"--kernel", "scalar", "--progress", "never"}, Action::kRun, {}, "scalar",
       gauss::ProgressMode::kNever, {}, true},
      {{"--kernel=auto", "--progress=always"}, Action::kRun, {}, "auto",
       gauss::ProgressMode::kAlways, {}, true},
      {{"--progress", "auto", "-q"}, Action::kRun, {}, {}, gauss::ProgressMode::kAuto, {}, false},
      {{"--quiet", "x"}, Action::kRun, {}, {}, {}, "x", false},
      // "-" is a name; after "--" everything is.
      {{"-"}, Action::kRun, {}, {}, {}, "-", true},
      {{"--", "--help"}, Action::kRun, {}, {}, {}, "--help", true},
      {{"--", "-q"}, Action::kRun, {}, {}, {}, "-q", true},
      {{""}, Action::kRun, {}, {}, {}, "", true},
      {{"--help", "--bogus"}, Action::kHelp, {}, {}, {}, {}, true},
      {{"-h"}, Action::kHelp, {}, {}, {}, {}, true},
      {{"sys", "--version", "--help"}, Action::kVersion, {}, {}, {}, "sys", true},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const cli::CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.threads, c.threads);
    EXPECT_EQ(line.kernel, c.kernel);
    EXPECT_EQ(line.progress, c.progress);
    EXPECT_EQ(line.start.file, c.file);
    EXPECT_EQ(line.start.dialogue, c.dialogue);
  }
}

TEST(CommandLine, WrongOnesSayWhatInOneLine) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const cli::CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, Action::kWrong);
    EXPECT_EQ(line.error, c.error + hint);
  }
  // A kernel that is not there names those that are.
  const cli::CommandLine line = parse({"--kernel", "fastest"});
  EXPECT_EQ(line.action, Action::kWrong);
  EXPECT_TRUE(line.error.starts_with("gauss: --kernel 'fastest' is not one of auto, scalar"))
      << line.error;
  EXPECT_TRUE(line.error.ends_with(hint)) << line.error;
}

TEST(CommandLine, AnOptionTakesItsVariablesPlace) {
  const std::map<std::string, std::string> environment = {
      {"GAUSS_THREADS", "junk"}, {"GAUSS_KERNEL", "scalar"}, {"GAUSS_PROGRESS", "never"}};
  const driver::Lookup lookup = [&](const char* name) -> const char* {
    const auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  };
  {
    // The variable overridden is not warned about; the others still count.
    std::vector<std::string> warnings;
    const gauss::Options o = cli::run_options(parse({"--threads", "3"}), lookup, &warnings);
    EXPECT_EQ(o.threads, 3);
    EXPECT_EQ(o.kernel, "scalar");
    EXPECT_EQ(o.progress, gauss::ProgressMode::kNever);
    EXPECT_TRUE(warnings.empty());
  }
  {
    std::vector<std::string> warnings;
    const gauss::Options o = cli::run_options(
        parse({"--kernel", "auto", "--progress", "always"}), lookup, &warnings);
    EXPECT_EQ(o.threads, 0);
    EXPECT_EQ(o.kernel, "auto");
    EXPECT_EQ(o.progress, gauss::ProgressMode::kAlways);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("gauss: GAUSS_THREADS='junk'")) << warnings[0];
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string text = cli::usage();
  for (const char* option : {"--threads N", "--kernel NAME", "--progress WHEN", "-q, --quiet",
                             "-h, --help", "--version", "[FILE]"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
}

}  // namespace

}  // namespace gauss
