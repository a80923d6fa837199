// Solving in whatever floating-point mode the caller left its thread in:
// the default mode's bits, and the caller's mode as it was afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "gauss/solve.h"
#include "support/bits.h"
#include "support/float_env.h"
#include "support/random_singles.h"
#include "support/reference_solver.h"
#include "support/solver_settings.h"

namespace gauss {

namespace {

using testing_support::bits;
using testing_support::bits_of;
using testing_support::caller_modes;
using testing_support::CallerMode;
using testing_support::FloatRegisters;
using testing_support::in_mode;
using Vec = std::vector<float>;

// Every kernel at one, three and many threads.
std::vector<gauss::Options> settings() {
  std::vector<gauss::Options> all;
  for (const std::string& kernel : gauss::kernels()) {
    for (const int threads : {1, 3, testing_support::many_threads()}) {
      gauss::Options o;
      o.kernel = kernel;
      o.threads = threads;
      all.push_back(o);
    }
  }
  return all;
}

struct Case {
  std::string name;
  std::int64_t n;
  Vec a, b;
};

// A strictly diagonally dominant system of nonzero random singles below
// 2^12 (its b subnormal where asked): at 120 equations, elimination shares
// its parts out over several threads, and the rational reference takes a
// few seconds under emulation.
Case dominant(const std::string& name, std::int64_t n, bool subnormal_b, std::uint64_t seed) {
  testing_support::RandomSingles rnd(seed);
  const auto nonzero = [&] {
    float v;
    do v = rnd.ordinary();
    while (v == 0);
    return v;
  };
  Case c{name, n, Vec(static_cast<std::size_t>(n * n)), Vec(static_cast<std::size_t>(n))};
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) c.a[static_cast<std::size_t>(i * n + j)] = nonzero();
    c.a[static_cast<std::size_t>(i * n + i)] = 1e4f * static_cast<float>(n) + nonzero();
    float v = nonzero();
    if (subnormal_b) v = testing_support::single(0x00000001u + (bits(v) & 0x807FFFFEu));
    c.b[static_cast<std::size_t>(i)] = v;
  }
  return c;
}

std::vector<Case> cases() {
  return {
      // Solves to about (0.2, 0.6); flushed, its first pivot is zero.
      {"2x2 of subnormals", 2, {2e-39f, 1e-39f, 1e-39f, 3e-39f}, {1e-39f, 2e-39f}},
      // Solves to about (0.3, 0.1), the last bit of each hanging on the rounding.
      {"2x2 of small integers", 2, {3, 1, 1, 7}, {1, 1}},
      dominant("120 ordinary equations", 120, false, 25),
      dominant("120 equations, b subnormal", 120, true, 26),
  };
}

std::vector<float> reference(const Case& c) {
  testing_support::ReferenceRows rows;
  for (std::int64_t i = 0; i < c.n; ++i) {
    rows.emplace_back(c.a.begin() + i * c.n, c.a.begin() + (i + 1) * c.n);
  }
  const std::optional<Vec> x = testing_support::reference_solution(rows, c.b);
  return x ? *x : Vec{};
}

#ifdef GAUSS_HAVE_REFERENCE_SOLVER
TEST(SolveFloatMode, TheDefaultModesBitsInEveryCallersMode) {
  const std::vector<CallerMode> modes = caller_modes();
  for (const Case& c : cases()) {
    const gauss::System system(c.n, c.a, c.b);
    const std::vector<std::uint32_t> want = bits_of(reference(c));
    ASSERT_EQ(want.size(), static_cast<std::size_t>(c.n)) << c.name << ": the reference solves it";
    for (const CallerMode& mode : modes) {
      for (const gauss::Options& options : settings()) {
        const std::string what = c.name + ", " + mode.name + ", " + testing_support::label(options);
        FloatRegisters after;
        const gauss::Solution s =
            in_mode(mode, &after, [&] { return gauss::solve(system, options); });
        EXPECT_EQ(s.outcome, gauss::Outcome::kSolved) << what;
        EXPECT_EQ(bits_of(s.x), want) << what;
        EXPECT_EQ(after, mode.registers) << what << ": " << after.describe();
      }
    }
  }
}

TEST(SolveFloatMode, SeveralRightHandSidesAtOnce) {
  // Column c of x is solve's x for column c of b alone.
  const Case subnormal = dominant("48 equations, b subnormal", 48, true, 27);
  const Case ordinary = dominant("48 ordinary equations", 48, false, 28);
  const std::int64_t n = subnormal.n, k = 2;
  Vec b, want;
  for (std::int64_t i = 0; i < n; ++i) {
    b.push_back(subnormal.b[static_cast<std::size_t>(i)]);
    b.push_back(ordinary.b[static_cast<std::size_t>(i)]);
  }
  const Vec x0 = reference(subnormal), x1 = reference({"", n, subnormal.a, ordinary.b});
  ASSERT_EQ(x0.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(x1.size(), static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    want.push_back(x0[static_cast<std::size_t>(i)]);
    want.push_back(x1[static_cast<std::size_t>(i)]);
  }
  for (const CallerMode& mode : caller_modes()) {
    for (const gauss::Options& options : settings()) {
      const std::string what = mode.name + ", " + testing_support::label(options);
      FloatRegisters after;
      const gauss::Solution s = in_mode(
          mode, &after, [&] { return gauss::solve_columns(n, subnormal.a, k, b, options); });
      EXPECT_EQ(s.outcome, gauss::Outcome::kSolved) << what;
      EXPECT_EQ(bits_of(s.x), bits_of(want)) << what;
      EXPECT_EQ(after, mode.registers) << what << ": " << after.describe();
    }
  }
}

TEST(SolveFloatMode, ThePhasesOneByOne) {
  const Case c = cases()[0];
  const std::vector<std::uint32_t> want = bits_of(reference(c));
  for (const CallerMode& mode : caller_modes()) {
    for (const int threads : {1, testing_support::many_threads()}) {
      gauss::Options options;
      options.threads = threads;
      gauss::System s(c.n, c.a, c.b);
      FloatRegisters after[3];
      in_mode(mode, &after[0], [&] { gauss::exchange_rows(s); });
      const gauss::Elimination e =
          in_mode(mode, &after[1], [&] { return gauss::eliminate(s, options); });
      ASSERT_EQ(e.outcome, gauss::Outcome::kSolved) << mode.name;
      in_mode(mode, &after[2], [&] { gauss::back_substitute(s); });
      EXPECT_EQ(bits_of(Vec(s.x().begin(), s.x().end())), want) << mode.name;
      for (const FloatRegisters& r : after) EXPECT_EQ(r, mode.registers) << mode.name;
    }
  }
}
#endif

TEST(SolveFloatMode, ANaNKeepsItsPayload) {
  // Worked by the x87's rule (a quiet NaN operand is the result, payload
  // and sign as they are): b1 - b0*M, x1 = b1'/2.5 and x0 = (b0 - x1)/2 are
  // all b0's NaN. Were the processor's own arithmetic to make them, its
  // default-NaN mode (aarch64's DN) would give 0x7FC00000.
  const float nan = testing_support::single(0x7FC12345u);
  const gauss::System system(2, Vec{2, 1, 1, 3}, Vec{nan, 1});
  const std::vector<std::uint32_t> want = {0x7FC12345u, 0x7FC12345u};
#ifdef GAUSS_HAVE_X87
  testing_support::X87Rows rows = {{2, 1}, {1, 3}};
  Vec b = {nan, 1};
  ASSERT_TRUE(testing_support::x87_eliminate(rows, b));
  ASSERT_EQ(bits_of(testing_support::x87_back_substitute(rows, b)), want) << "the x87 agrees";
#endif
  for (const CallerMode& mode : caller_modes()) {
    for (const gauss::Options& options : settings()) {
      const std::string what = mode.name + ", " + testing_support::label(options);
      FloatRegisters after;
      const gauss::Solution s =
          in_mode(mode, &after, [&] { return gauss::solve(system, options); });
      EXPECT_EQ(bits_of(s.x), want) << what;
      EXPECT_EQ(after, mode.registers) << what;
    }
  }
}

TEST(SolveFloatMode, ASubnormalDiagonalIsNoZeroToTheExchange) {
  // Taken as zero, 1e-39 would have the equations exchanged (both partners
  // are nonzero).
  for (const CallerMode& mode : caller_modes()) {
    gauss::System s(2, Vec{1e-39f, 1, 1, 1}, Vec{1, 2});
    FloatRegisters after;
    in_mode(mode, &after, [&] { gauss::exchange_rows(s); });
    EXPECT_EQ(bits(s.row(0)[0]), bits(1e-39f)) << mode.name;
    EXPECT_EQ(bits(s.b(0)), bits(1.0f)) << mode.name;
    EXPECT_EQ(after, mode.registers) << mode.name;
  }
}

TEST(SolveFloatMode, TheCallersModeComesBackWhenASolveThrows) {
  const gauss::System system(1, Vec{2}, Vec{4});
  gauss::Options bad;
  bad.kernel = "no such kernel";
  for (const CallerMode& mode : caller_modes()) {
    FloatRegisters after[2];
    EXPECT_THROW(in_mode(mode, &after[0], [&] { return gauss::solve(system, bad); }),
                 std::invalid_argument);
    gauss::System s = system;
    EXPECT_THROW(in_mode(mode, &after[1], [&] { return gauss::eliminate(s, bad); }),
                 std::invalid_argument);
    for (const FloatRegisters& r : after) EXPECT_EQ(r, mode.registers) << mode.name;
  }
}

}  // namespace

}  // namespace gauss
