// The reports in whatever floating-point mode the caller left its thread
// in: the default mode's text, and the caller's mode as it was afterwards.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "gauss/reports.h"
#include "support/float_env.h"
#include "support/memory_source.h"
#include "support/solver_settings.h"

namespace gauss {

namespace {

using testing_support::caller_modes;
using testing_support::CallerMode;
using testing_support::FloatRegisters;
using testing_support::in_mode;

// The check's sums, worked by hand. At x = (2^24, 0.75, 1.25, 1e-39):
// 2^24 + 0.75 rounds to 2^24 only to nearest or down; 2^24 + 1.25 to
// 2^24 + 2 only to nearest or up; 1e38 * 1e-39 (a subnormal) is within
// 2e-8 of 0.1 unless the subnormal is taken as zero.
gauss::System check_system() {
  gauss::System s(4,
                  std::vector<float>{1, 1, 0, 0,  //
                                     1, 0, 1, 0,  //
                                     0, 0, 0, 1e38f,  //
                                     0, 0, 0, 0},
                  std::vector<float>{1, 2, 3, 4});
  s.set_x(std::vector<float>{16777216.0f, 0.75f, 1.25f, 1e-39f});
  return s;
}

// The listing prints what it is given.
gauss::System listing_system() {
  return {2, std::vector<float>{0.1f, -0.7f, 1e-39f, 16777217.25f},
          std::vector<float>{16777217.25f, -0.1f}};
}

const struct {
  const char* name;
  void (*print)(gauss::ByteSink&, const gauss::System&, const gauss::Options&);
  gauss::System (*system)();
  std::string text;
} kReports[] = {
    {"listing", gauss::print_listing, listing_system,
     "\n"
     " +0.100000*X0 -0.700000*X1 =16777218.000000\n"
     " +0.000000*X0 +16777218.000000*X1 =-0.100000\n"},
    {"check", gauss::print_check, check_system,
     "\n16777216.000000\t1.000000\n16777218.000000\t2.000000\n0.100000\t3.000000\n"
     "0.000000\t4.000000\n"},
    {"result", gauss::print_result, check_system,
     "\nResult\nX0 = 16777216.000000\nX1 = 0.750000\nX2 = 1.250000\nX3 = 0.000000\n"},
};

TEST(ReportsFloatMode, TheDefaultModesTextInEveryCallersMode) {
  for (const auto& report : kReports) {
    const gauss::System system = report.system();
    for (const CallerMode& mode : caller_modes()) {
      for (const int threads : {1, 3, testing_support::many_threads()}) {
        gauss::Options options;
        options.threads = threads;
        const std::string what = std::string(report.name) + ", " + mode.name + ", " +
                                 std::to_string(threads) + " threads";
        testing_support::StringSink out;
        FloatRegisters after;
        in_mode(mode, &after, [&] { report.print(out, system, options); });
        EXPECT_EQ(out.text, report.text) << what;
        EXPECT_EQ(after, mode.registers) << what << ": " << after.describe();
      }
    }
  }
}

// What a caller's sink throws, passing through.
struct Thrown {};
class ThrowingSink : public gauss::ByteSink {
 public:
  void write(const char*, std::size_t) override { throw Thrown{}; }
};

TEST(ReportsFloatMode, TheCallersModeComesBackWhenAReportThrows) {
  gauss::Options bad;
  bad.kernel = "";
  for (const auto& report : kReports) {
    const gauss::System system = report.system();
    for (const CallerMode& mode : caller_modes()) {
      for (const int threads : {1, testing_support::many_threads()}) {
        gauss::Options options;
        options.threads = threads;
        const std::string what = std::string(report.name) + ", " + mode.name;
        FloatRegisters after[3];
        testing_support::FailingSink full(0);
        EXPECT_THROW(in_mode(mode, &after[0], [&] { report.print(full, system, options); }),
                     gauss::WriteError)
            << what;
        ThrowingSink throwing;
        EXPECT_THROW(in_mode(mode, &after[1], [&] { report.print(throwing, system, options); }),
                     Thrown)
            << what;
        testing_support::StringSink out;
        EXPECT_THROW(in_mode(mode, &after[2], [&] { report.print(out, system, bad); }),
                     std::invalid_argument)
            << what;
        for (const FloatRegisters& r : after) EXPECT_EQ(r, mode.registers) << what;
      }
    }
  }
}

}  // namespace

}  // namespace gauss
