// The whole run in whatever floating-point mode the caller left its thread
// in: the program's bytes, and the caller's mode as it was afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gauss/run.h"
#include "support/float_env.h"
#include "support/memory_source.h"
#include "support/reference_solver.h"
#include "support/solver_settings.h"
#include "support/temp_file.h"

namespace gauss {

namespace {

using testing_support::caller_modes;
using testing_support::CallerMode;
using testing_support::FloatRegisters;
using testing_support::in_mode;

// Reads in binary, so the bytes compare as they are stored. A file that cannot be opened gives an
// empty string, not an error, which is why the caller checks that the expected output is not
// empty.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int> thread_counts() { return {1, 3, testing_support::many_threads()}; }

TEST(RunFloatMode, TheWholeRunCasesInEveryCallersMode) {
  // Cases whose bytes hang on the arithmetic: the check's last digits, the
  // smallest values, a zero pivot, the sign of a zero residue.
  for (const char* name : {"general_four_equations", "check_four_off_by_one",
                           "check_seven_off_by_one", "printer_small_values", "zero_pivot",
                           "negative_zero_residue"}) {
    const std::string dir = std::string(GAUSS_SOURCE_DIR) + "/tests/e2e/cases/" + name + "/";
    const std::string want = contents(dir + "stdout");
    // stoi ignores what follows the digits, such as a newline, and throws on an empty string, so a
    // missing status file fails the test here.
    const int status = std::stoi(contents(dir + "status"));
    ASSERT_FALSE(want.empty()) << name;
    for (const CallerMode& mode : caller_modes()) {
      for (const int threads : thread_counts()) {
        gauss::Options options;
        options.threads = threads;
        const std::string what =
            std::string(name) + ", " + mode.name + ", " + std::to_string(threads) + " threads";
        // No Start names a file here, so the run gets the path of the case's system as a line of
        // its input.
        testing_support::MemorySource in(dir + "system\n");
        testing_support::StringSink out, err;
        FloatRegisters after;
        EXPECT_EQ(in_mode(mode, &after, [&] { return gauss::run(in, out, &err, options); }), status)
            << what;
        EXPECT_EQ(out.text, want) << what;
        // The run must work in its own mode yet leave the thread's registers as the caller set
        // them, so they are compared after each run as well as the bytes.
        EXPECT_EQ(after, mode.registers) << what << ": " << after.describe();
      }
    }
  }
}

#ifdef GAUSS_HAVE_REFERENCE_SOLVER
// Every coefficient lies below the smallest normal float, about 1.18e-38, so a mode that takes
// subnormals as zero would see an all-zero system. Scaled by 1e39 it reads 2*X0 + X1 = 1 and X0 +
// 3*X1 = 2, which gives X0 = 0.2 and X1 = 0.6.
TEST(RunFloatMode, ASystemOfSubnormalsSolvesInEveryCallersMode) {
  const testing_support::TempFile file("2e-39 1e-39 1e-39\n1e-39 3e-39 2e-39\n");
  const std::optional<std::vector<float>> x =
      testing_support::reference_solution({{2e-39f, 1e-39f}, {1e-39f, 3e-39f}}, {1e-39f, 2e-39f});
  ASSERT_TRUE(x);
  char result[128];
  std::snprintf(result, sizeof result, "\nResult\nX0 = %f\nX1 = %f\n", (*x)[0], (*x)[1]);
  // Holds the reference solver's answer to the one worked by hand before any run is measured
  // against it.
  ASSERT_EQ(std::string(result), "\nResult\nX0 = 0.200000\nX1 = 0.600000\n");
  gauss::Start start;
  start.file = file.path();
  start.dialogue = false;
  for (const CallerMode& mode : caller_modes()) {
    for (const int threads : thread_counts()) {
      gauss::Options options;
      options.threads = threads;
      const std::string what = mode.name + ", " + std::to_string(threads) + " threads";
      testing_support::MemorySource in("");
      testing_support::StringSink out, err;
      FloatRegisters after;
      EXPECT_EQ(in_mode(mode, &after, [&] { return gauss::run(start, in, out, &err, options); }),
                gauss::kCompleted)
          << what;
      // Only the end is compared, since the result comes after the run's other output.
      EXPECT_TRUE(out.text.ends_with(result)) << what << ":\n" << out.text;
      EXPECT_EQ(after, mode.registers) << what << ": " << after.describe();
    }
  }
}
#endif

TEST(RunFloatMode, TheCallersModeComesBackWhenARunThrows) {
  gauss::Options bad;
  // One thread over the limit makes settling the options throw before the run's first byte. The
  // run has already switched to its own mode by then, so the caller's can only come back as the
  // stack unwinds.
  bad.threads = gauss::kMaxThreads + 1;
  for (const CallerMode& mode : caller_modes()) {
    testing_support::MemorySource in("");
    testing_support::StringSink out;
    FloatRegisters after;
    EXPECT_THROW(in_mode(mode, &after, [&] { return gauss::run(in, out, nullptr, bad); }),
                 std::invalid_argument);
    EXPECT_EQ(after, mode.registers) << mode.name;
  }
}

}  // namespace

}  // namespace gauss
