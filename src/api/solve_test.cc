// Solving as the program does, through the library, with every option.
#include "gauss/solve.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/bits.h"
#include "support/random_singles.h"
#include "support/solver_settings.h"
#include "support/x87_solver.h"

namespace gauss {

namespace {

using testing_support::bits;
using Vec = std::vector<float>;

std::vector<std::uint32_t> bits_of(const Vec& v) {
  std::vector<std::uint32_t> b;
  for (const float f : v) b.push_back(bits(f));
  return b;
}

gauss::System system_of(std::int64_t n, const Vec& a, const Vec& b) { return {n, a, b}; }

TEST(Solve, OutcomesAndSolutions) {
  const struct {
    const char* name;
    gauss::System system;
    gauss::Outcome outcome;
    std::int64_t step;
    Vec x;
  } cases[] = {
      {"two equations", system_of(2, {2, 1, 1, -1}, {3, 0}), gauss::Outcome::kSolved, -1, {1, 1}},
      {"an exchange first", system_of(2, {0, 1, 1, 0}, {1, 2}), gauss::Outcome::kSolved, -1, {2, 1}},
      {"three, after an exchange", system_of(3, {0, 2, 1, 1, 1, 1, 2, 1, 0}, {7, 6, 4}),
       gauss::Outcome::kSolved, -1, {1, 2, 3}},
      {"none", gauss::System(), gauss::Outcome::kSolved, -1, {}},
      {"second pivot becomes zero", system_of(2, {1, 1, 1, 1}, {2, 3}), gauss::Outcome::kZeroPivot,
       1, {}},
      {"the only pivot is zero", system_of(1, {0}, {5}), gauss::Outcome::kZeroPivot, 0, {}},
      {"a column of zeros", system_of(2, {0, 1, 0, 2}, {1, 2}), gauss::Outcome::kZeroPivot, 0, {}},
      {"the last pivot is -0", system_of(2, {1, 0, 0, -0.0f}, {1, 2}), gauss::Outcome::kZeroPivot,
       1, {}},
  };
  for (const auto& c : cases) {
    for (const gauss::Options& options : testing_support::options_sweep()) {
      const std::string what = std::string(c.name) + ", " + testing_support::label(options);
      const gauss::Solution s = gauss::solve(c.system, options);
      EXPECT_EQ(s.outcome, c.outcome) << what;
      EXPECT_EQ(s.zero_pivot_step, c.step) << what;
      EXPECT_EQ(s.x, c.x) << what;
    }
  }
}

TEST(Solve, TheSystemSolvedStaysAsItWas) {
  const gauss::System s = system_of(2, {0, 1, 1, 0}, {1, 2});
  ASSERT_EQ(gauss::solve(s).x, (Vec{2, 1}));
  EXPECT_EQ(Vec(s.row(0).begin(), s.row(0).end()), (Vec{0, 1}));
  EXPECT_EQ(Vec(s.row(1).begin(), s.row(1).end()), (Vec{1, 0}));
  EXPECT_EQ(s.b(0), 1);
  EXPECT_EQ(Vec(s.x().begin(), s.x().end()), (Vec{0, 0}));
}

TEST(Solve, ThePhasesOneByOneLeaveTheTriangularSystem) {
  // 3 1 4 / 1 2 3: M is 1/3 rounded up, so 1 - 3*M is -2^-25, not zero, and
  // 2 - M and 3 - 4*M are both the single nearest 5/3.
  gauss::System s = system_of(2, {3, 1, 1, 2}, {4, 3});
  gauss::exchange_rows(s);
  const gauss::Elimination e = gauss::eliminate(s);
  ASSERT_EQ(e.outcome, gauss::Outcome::kSolved);
  EXPECT_EQ(e.zero_pivot_step, -1);
  EXPECT_EQ(bits(s.row(1)[0]), 0xB3000000u);
  EXPECT_EQ(bits(s.row(1)[1]), 0x3FD55555u);
  EXPECT_EQ(bits(s.b(1)), 0x3FD55555u);
  gauss::back_substitute(s);
  EXPECT_EQ(Vec(s.x().begin(), s.x().end()), (Vec{1, 1}));
}

TEST(Solve, OptionsNoSolveCanHaveAreInvalidArguments) {
  const gauss::System s = system_of(1, {2}, {4});
  for (const auto& [threads, kernel] : std::vector<std::pair<int, std::string>>{
           {-1, "auto"}, {gauss::kMaxThreads + 1, "auto"}, {1, ""}, {1, "fastest"}, {1, "Scalar"}}) {
    gauss::Options o;
    o.threads = threads;
    o.kernel = kernel;
    EXPECT_THROW(gauss::solve(s, o), std::invalid_argument) << threads << " " << kernel;
  }
}

TEST(Solve, EveryKernelListedIsOneASolveTakes) {
  const std::vector<std::string> names = gauss::kernels();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "scalar");
  for (const std::string& name : names) {
    gauss::Options o;
    o.kernel = name;
    EXPECT_EQ(gauss::solve(system_of(1, {2}, {4}), o).x, (Vec{2})) << name;
  }
}

// A strictly diagonally dominant system of random singles: it reaches back
// substitution.
gauss::System dominant(std::int64_t n, std::uint64_t seed) {
  testing_support::RandomSingles rnd(seed);
  Vec a(static_cast<std::size_t>(n * n)), b(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) a[static_cast<std::size_t>(i * n + j)] = rnd.ordinary();
    a[static_cast<std::size_t>(i * n + i)] = 1e4f * static_cast<float>(n) + rnd.ordinary();
    b[static_cast<std::size_t>(i)] = rnd.ordinary();
  }
  return {n, a, b};
}

#ifdef GAUSS_HAVE_X87
TEST(Solve, RandomSystemsGiveTheX87Bits) {
  for (const std::int64_t n : {1, 7, 33, 70}) {
    const gauss::System system = dominant(n, 100 + static_cast<std::uint64_t>(n));
    testing_support::X87Rows a;
    Vec b;
    for (std::int64_t i = 0; i < n; ++i) {
      a.emplace_back(system.row(i).begin(), system.row(i).end());
      b.push_back(system.b(i));
    }
    ASSERT_TRUE(testing_support::x87_eliminate(a, b));
    const Vec want = testing_support::x87_back_substitute(a, b);
    for (const gauss::Options& options : testing_support::options_sweep()) {
      const gauss::Solution s = gauss::solve(system, options);
      ASSERT_EQ(s.outcome, gauss::Outcome::kSolved);
      EXPECT_EQ(bits_of(s.x), bits_of(want)) << "N = " << n << ", " << testing_support::label(options);
    }
  }
}
#endif

TEST(Solve, TwoSolvesAtOnceWithDifferentOptions) {
  // Large enough that elimination splits its work over its pool.
  const gauss::System system = dominant(300, 7);
  const gauss::Solution want = gauss::solve(system);
  ASSERT_EQ(want.outcome, gauss::Outcome::kSolved);
  gauss::Options one, many;
  one.threads = 1;
  one.kernel = "scalar";
  many.threads = testing_support::many_threads();
  std::vector<std::uint32_t> got[2];
  std::thread first([&] {
    for (int k = 0; k < 3; ++k) got[0] = bits_of(gauss::solve(system, one).x);
  });
  std::thread second([&] {
    for (int k = 0; k < 3; ++k) got[1] = bits_of(gauss::solve(system, many).x);
  });
  first.join();
  second.join();
  EXPECT_EQ(got[0], bits_of(want.x));
  EXPECT_EQ(got[1], bits_of(want.x));
}

}  // namespace

}  // namespace gauss
