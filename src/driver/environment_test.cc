/*
 * Checks how values of the three environment variables become options and warnings. Each test
 * hands read a small map in place of the process's environment and compares the option with the
 * exact list of warning lines. The kernel cases build their expected text from the kernels found
 * at run time, so they hold on different processors.
 */
#include "driver/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "solver/block_kernel.h"

namespace gauss {

namespace {

using Mode = gauss::ProgressMode;

// Options and warnings of one reading side by side, since a refused value must show in both.
struct Read {
  gauss::Options options;
  std::vector<std::string> warnings;
};

Read read(const std::map<std::string, std::string>& environment) {
  Read r;
  r.options = driver::options_from_environment(
      [&](const char* name) -> const char* {
        // A missing name gives null and an empty value gives "". The tests below expect the same
        // defaults from either.
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
      },
      &r.warnings);
  return r;
}

TEST(Environment, NothingSetGivesTheDefaults) {
  const Read r = read({});
  EXPECT_EQ(r.options.threads, 0);
  EXPECT_EQ(r.options.kernel, "auto");
  EXPECT_EQ(r.options.progress, Mode::kAuto);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(Environment, Threads) {
  const std::string range = "is not a whole number from 1 to 256; using one thread per processor online\n";
  // Leading zeros are allowed, so 007 is 7. A number above 256 is lowered to 256 even when it is
  // too long for 64 bits, while a sign, a blank or a letter makes the value not a number at all.
  const struct {
    const char* value;
    int threads;
    std::string warning;  // after "gauss: GAUSS_THREADS='value' "
  } cases[] = {
      {"1", 1, ""},
      {"3", 3, ""},
      {"256", 256, ""},
      {"007", 7, ""},
      {"", 0, ""},  // empty is unset
      {"257", 256, "is more than 256; using 256\n"},
      {"100000", 256, "is more than 256; using 256\n"},
      {"99999999999999999999999", 256, "is more than 256; using 256\n"},
      {"0", 0, range},
      {"000", 0, range},
      {"-2", 0, range},
      {"+4", 0, range},
      {" 4", 0, range},
      {"4 ", 0, range},
      {"4abc", 0, range},
      {"x", 0, range},
      {"4.0", 0, range},
      {"\xd9\xa4", 0, range},  // a digit, but not an ASCII one
  };
  for (const auto& c : cases) {
    const Read r = read({{"GAUSS_THREADS", c.value}});
    EXPECT_EQ(r.options.threads, c.threads) << '"' << c.value << '"';
    // No warning text means an empty list. Comparing whole lists also catches a second, unexpected
    // line.
    const std::vector<std::string> want =
        c.warning.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{"gauss: GAUSS_THREADS='" + std::string(c.value) +
                                                     "' " + c.warning};
    EXPECT_EQ(r.warnings, want) << '"' << c.value << '"';
  }
}

TEST(Environment, Kernel) {
  // Grows with each kernel in the loop and becomes the list that the message for an unknown name
  // must show.
  std::string names = "auto";
  for (const solver::NamedKernel& k : solver::available_kernels()) {
    names += std::string(", ") + k.name;
    const Read r = read({{"GAUSS_KERNEL", k.name}});
    EXPECT_EQ(r.options.kernel, k.name);
    EXPECT_TRUE(r.warnings.empty()) << k.name;
  }
  EXPECT_EQ(read({{"GAUSS_KERNEL", "auto"}}).options.kernel, "auto");
  EXPECT_TRUE(read({{"GAUSS_KERNEL", "auto"}}).warnings.empty());
  EXPECT_EQ(read({{"GAUSS_KERNEL", ""}}).options.kernel, "auto");
  // Names are exact, and a kernel of another processor is not one here.
  std::vector<const char*> unknown = {"Scalar", "scalar ", "AVX2", "fastest"};
  // Each of these counts as unknown only where this processor lacks it; where it is available, the
  // loop above has already tested it as a good value.
  for (const char* name : {"neon", "avx2", "avx512"}) {
    if (solver::find_kernel(name) == nullptr) unknown.push_back(name);
  }
  for (const char* value : unknown) {
    const Read r = read({{"GAUSS_KERNEL", value}});
    EXPECT_EQ(r.options.kernel, "auto") << value;
    EXPECT_EQ(r.warnings, (std::vector<std::string>{"gauss: GAUSS_KERNEL='" + std::string(value) +
                                                    "' is not one of " + names + "; using auto\n"}));
  }
}

TEST(Environment, Progress) {
  // Names 0 as a choice, which the command line's message for --progress does not.
  const std::string not_understood = "is not auto, always, never or 0; using auto\n";
  // Values are matched as exact words and not as numbers or in any letter case: 0 means never, but
  // 00 and Never are refused.
  const struct {
    const char* value;
    Mode mode;
    std::string warning;
  } cases[] = {
      {"auto", Mode::kAuto, ""},          {"always", Mode::kAlways, ""},
      {"never", Mode::kNever, ""},        {"0", Mode::kNever, ""},
      {"", Mode::kAuto, ""},              {"1", Mode::kAuto, not_understood},
      {"off", Mode::kAuto, not_understood}, {"Never", Mode::kAuto, not_understood},
      {"00", Mode::kAuto, not_understood},
  };
  for (const auto& c : cases) {
    const Read r = read({{"GAUSS_PROGRESS", c.value}});
    EXPECT_EQ(r.options.progress, c.mode) << c.value;
    const std::vector<std::string> want =
        c.warning.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{"gauss: GAUSS_PROGRESS='" + std::string(c.value) +
                                                     "' " + c.warning};
    EXPECT_EQ(r.warnings, want) << c.value;
  }
}

TEST(Environment, EachWarningIsOneLineWhateverTheValue) {
  // Each value holds a control character, and the line feed in the first would split its warning
  // in two if it were written raw.
  const Read r = read({{"GAUSS_THREADS", "4\n5"}, {"GAUSS_KERNEL", "a\rb\x7f"}, {"GAUSS_PROGRESS", "\t"}});
  // The warnings come in the order of the option table, threads first, not in the map's
  // alphabetical order.
  const std::vector<std::string> want = {
      "gauss: GAUSS_THREADS='4\\x0A5' is not a whole number from 1 to 256; using one thread per "
      "processor online\n",
      "gauss: GAUSS_KERNEL='a\\x0Db\\x7F' is not one of auto" +
          [] {
            // Built on the spot, because the names after auto depend on the processor.
            std::string names;
            for (const solver::NamedKernel& k : solver::available_kernels()) {
              names += std::string(", ") + k.name;
            }
            return names;
          }() +
          "; using auto\n",
      "gauss: GAUSS_PROGRESS='\\x09' is not auto, always, never or 0; using auto\n",
  };
  EXPECT_EQ(r.warnings, want);
  // Nothing of a refused value is kept: the 4 before the line feed does not count as a thread
  // number.
  EXPECT_EQ(r.options.threads, 0);
  EXPECT_EQ(r.options.kernel, "auto");
  EXPECT_EQ(r.options.progress, Mode::kAuto);
}

}  // namespace

}  // namespace gauss
