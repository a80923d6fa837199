// Solving as the program does, through the library, with every option.
#include "gauss/solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/internal.h"
#include "support/bits.h"
#include "support/random_singles.h"
#include "support/solver_settings.h"
#include "support/x87_solver.h"

namespace gauss {

namespace {

using testing_support::bits;
using testing_support::bits_of;
using Vec = std::vector<float>;

// a holds the coefficients row by row, n * n of them, and b one right-hand side per equation.
gauss::System system_of(std::int64_t n, const Vec& a, const Vec& b) { return {n, a, b}; }

TEST(Solve, OutcomesAndSolutions) {
  // step is -1 where the system is solved, and x is empty where it isn't. For 0 1 / 1 0 with b =
  // 1, 2, the exchange gives the identity with b = 2, 1, which is x. For 1 1 / 1 1 the multiplier
  // is 1 and the second pivot becomes 1 - 1*1 = 0, so the step, counted from 0, is 1.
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
      // Comparing by value is enough here: the solutions are small whole numbers that singles hold
      // exactly.
      EXPECT_EQ(s.x, c.x) << what;
    }
  }
}

TEST(Solve, TheSystemSolvedStaysAsItWas) {
  // The zero diagonal forces an exchange, so a solve that worked on the caller's system instead of
  // a copy would show in its rows, in b and in x.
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
  // The phases must run in this order, as in solve: elimination divides by the diagonal that the
  // exchange has put in place, and back substitution reads the triangle that elimination leaves.
  gauss::exchange_rows(s);
  const gauss::Elimination e = gauss::eliminate(s);
  ASSERT_EQ(e.outcome, gauss::Outcome::kSolved);
  EXPECT_EQ(e.zero_pivot_step, -1);
  // The entry below the pivot is computed, not set to zero. M is 11184811 * 2^-25, so 3*M is
  // exactly 1 + 2^-25 and the difference is -2^-25. Were the product rounded to a single first, it
  // would be 1 and this entry 0.
  EXPECT_EQ(bits(s.row(1)[0]), 0xB3000000u);
  EXPECT_EQ(bits(s.row(1)[1]), 0x3FD55555u);
  EXPECT_EQ(bits(s.b(1)), 0x3FD55555u);
  gauss::back_substitute(s);
  // The second pivot and b(1) have the same bits, so x1 is exactly 1, and then x0 = (4 - 1*1) / 3
  // = 1.
  EXPECT_EQ(Vec(s.x().begin(), s.x().end()), (Vec{1, 1}));
}

TEST(Solve, OptionsNoSolveCanHaveAreInvalidArguments) {
  const gauss::System s = system_of(1, {2}, {4});
  // Each pair has just one bad value, so the exception can be put down to it: a thread count on
  // either side of the range, or a kernel name that is empty, unknown or in the wrong case.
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
  // The scalar kernel comes first in the list, and tests here ask for it by this name.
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
    // Ordinary values are below 2^12 in size, so the diagonal stays ahead of the rest of its row.
    // At n = 7 it is above 70000 - 4096 = 65904, while the six other entries add up to less than
    // 24576.
    a[static_cast<std::size_t>(i * n + i)] = 1e4f * static_cast<float>(n) + rnd.ordinary();
    b[static_cast<std::size_t>(i)] = rnd.ordinary();
  }
  return {n, a, b};
}

#ifdef GAUSS_HAVE_X87
TEST(Solve, RandomSystemsGiveTheX87Bits) {
  for (const std::int64_t n : {1, 7, 33, 70}) {
    const gauss::System system = dominant(n, 100 + static_cast<std::uint64_t>(n));
    // The x87 functions take plain rows and change them in place, so they get a copy. No exchange
    // is needed before them, as no diagonal entry is zero.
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
      // Bits are compared because == would take -0 for 0 and would never match a NaN.
      EXPECT_EQ(bits_of(s.x), bits_of(want)) << "N = " << n << ", " << testing_support::label(options);
    }
  }
}
#endif

TEST(Solve, TwoSolvesAtOnceWithDifferentOptions) {
  // Large enough that elimination splits its work over its pool.
  const gauss::System system = dominant(300, 7);
  // Solved alone and with default options before the threads start, as the result both must
  // reproduce.
  const gauss::Solution want = gauss::solve(system);
  ASSERT_EQ(want.outcome, gauss::Outcome::kSolved);
  gauss::Options one, many;
  one.threads = 1;
  one.kernel = "scalar";
  many.threads = testing_support::many_threads();
  std::vector<std::uint32_t> got[2];
  // Each thread writes only its own element of got, and the elements are read after both joins, so
  // no lock is needed. Each pass overwrites the last, so the third solve's bits are the ones
  // compared.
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

// Column c of b, of k columns.
Vec column(const Vec& b, std::int64_t n, std::int64_t k, std::int64_t c) {
  Vec col;
  // b is stored by equation, k entries to each. From 1, 5, 2, 6 with k = 2, column 0 is 1, 2 and
  // column 1 is 5, 6.
  for (std::int64_t i = 0; i < n; ++i) col.push_back(b[static_cast<std::size_t>(i * k + c)]);
  return col;
}

// solve_columns against a solve of each column alone, with every option.
void expect_columns_solved_alone(std::int64_t n, const Vec& a, std::int64_t k, const Vec& b,
                                 const std::string& what,
                                 std::int64_t most_equations = gauss::kMaxEquations) {
  for (const gauss::Options& options : testing_support::options_sweep()) {
    const std::string where = what + ", " + testing_support::label(options);
    const gauss::Solution all = gauss::solve_columns(n, a, k, b, options, most_equations);
    // With k = 0 the loop still runs once, because solve_columns eliminates a for its outcome even
    // then. The solve to compare with gets zeros as its b, which have no effect on the pivots.
    for (std::int64_t c = 0; c < std::max<std::int64_t>(k, 1); ++c) {
      const gauss::Solution alone =
          gauss::solve(gauss::System(n, a, k > 0 ? column(b, n, k, c) : Vec(n, 0.0f)), options);
      ASSERT_EQ(all.outcome, alone.outcome) << where;
      ASSERT_EQ(all.zero_pivot_step, alone.zero_pivot_step) << where;
      // The pivots depend on a alone, so a zero pivot met with one column is met with them all,
      // and the other columns have nothing to add.
      if (alone.outcome != gauss::Outcome::kSolved) {
        EXPECT_TRUE(all.x.empty()) << where;
        break;
      }
      if (k > 0) {
        EXPECT_EQ(bits_of(column(all.x, n, k, c)), bits_of(alone.x)) << where << ", column " << c;
      }
    }
    if (all.outcome == gauss::Outcome::kSolved) {
      // n * k entries, so none at all for k = 0, though the outcome is still kSolved.
      EXPECT_EQ(all.x.size(), b.size()) << where;
    }
  }
}

// n equations and k right-hand sides of random singles, specials (infinities
// and NaNs) included where asked, with a diagonal that dominates or not.
std::pair<Vec, Vec> random_columns(std::int64_t n, std::int64_t k, std::uint64_t seed,
                                   bool specials, bool dominant_diagonal) {
  testing_support::RandomSingles rnd(seed);
  Vec a(static_cast<std::size_t>(n * n)), b(static_cast<std::size_t>(n * k));
  // Every entry is drawn before the diagonal is replaced, so a seed gives the same b with a
  // dominant diagonal or without.
  for (float& v : a) v = specials ? rnd.next(true) : rnd.ordinary();
  if (dominant_diagonal) {
    for (std::int64_t i = 0; i < n; ++i) {
      // This replaces whatever was drawn, so the diagonal starts out finite and nonzero even when
      // specials are asked for.
      a[static_cast<std::size_t>(i * n + i)] = 1e4f * static_cast<float>(n);
    }
  }
  for (float& v : b) v = specials ? rnd.next(true) : rnd.ordinary();
  return {a, b};
}

TEST(SolveColumns, EachColumnIsItsSolveAlone) {
  for (const std::int64_t n : {1, 2, 7, 33, 70}) {
    for (const std::int64_t k : {1, 3, 17}) {
      for (const bool specials : {false, true}) {
        // With specials, an infinity or NaN off the diagonal can spread into later pivots. That is
        // no trouble to the check, which asks only that the columns together end as each does
        // alone.
        const auto [a, b] = random_columns(n, k, 1000 + static_cast<std::uint64_t>(n * k), specials,
                                           true);
        expect_columns_solved_alone(n, a, k, b,
                                    "N = " + std::to_string(n) + ", K = " + std::to_string(k) +
                                        (specials ? ", specials" : ""));
      }
    }
  }
}

TEST(SolveColumns, ExchangesZeroPivotsAndSpecialValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the exchange case whole rows of b must move with their equations: (1, 5), (2, 6) becomes x
  // = (2, 6), (1, 5). In the infinite coefficient case the third equation's multiplier is 0/4 = 0,
  // and infinity times 0 makes its second coefficient NaN.
  const struct {
    const char* name;
    std::int64_t n;
    Vec a;
    std::int64_t k;
    Vec b;
  } cases[] = {
      {"an exchange first", 2, {0, 1, 1, 0}, 2, {1, 5, 2, 6}},
      {"three, after an exchange", 3, {0, 2, 1, 1, 1, 1, 2, 1, 0}, 2, {7, 1, 6, 2, 4, 3}},
      {"second pivot becomes zero", 2, {1, 1, 1, 1}, 3, {2, 0, 1, 3, 0, 1}},
      {"the only pivot is zero", 1, {0}, 2, {5, 6}},
      {"the last pivot is -0", 2, {1, 0, 0, -0.0f}, 2, {1, 2, 3, 4}},
      {"infinities and NaNs on the right", 2, {2, 1, 1, 3}, 4, {inf, -inf, nan, 1, 0, 1, 2, nan}},
      {"an infinite coefficient", 3, {4, inf, 1, 1, 5, 1, 0, 1, 6}, 2, {1, 2, 3, 4, 5, 6}},
      {"-0 everywhere on the right", 2, {3, 1, 1, 2}, 2, {-0.0f, 0, -0.0f, -0.0f}},
      {"subnormals", 2, {2e-39f, 1e-39f, 1e-39f, 3e-39f}, 2, {1e-39f, 1, 2e-39f, 1}},
      {"no columns", 2, {2, 1, 1, 3}, 0, {}},
      {"no columns, a zero pivot", 2, {1, 1, 1, 1}, 0, {}},
      {"no equations", 0, {}, 3, {}},
  };
  for (const auto& c : cases) expect_columns_solved_alone(c.n, c.a, c.k, c.b, c.name);
}

TEST(SolveColumns, ColumnsBeyondOneEliminationGoInGroups) {
  // With room for 8 equations, 5 equations take 4 columns an elimination,
  // so 11 columns take three; with room for 5, one at a time.
  const auto [a, b] = random_columns(5, 11, 77, false, true);
  // A group has 8 - 5 + 1 = 4 columns, one held as b and three as extra unknowns, so the 11 go as
  // 4, 4 and 3.
  expect_columns_solved_alone(5, a, 11, b, "groups of 4", 8);
  // No room is left beyond the 5 equations, so the group is 5 - 5 + 1 = 1 and each column goes as
  // b.
  expect_columns_solved_alone(5, a, 11, b, "one at a time", 5);
  // Nothing keeps this diagonal from zero or from specials, so either outcome is allowed as long
  // as solve has the same one.
  const auto [singular, rhs] = random_columns(5, 11, 78, true, false);
  expect_columns_solved_alone(5, singular, 11, rhs, "groups of 4, specials", 8);
}

TEST(SolveColumns, LargeEnoughToSplitOverThePool) {
  const auto [a, b] = random_columns(300, 40, 9, false, true);
  // Run with default options, while the single solves below use many threads: the bits must not
  // depend on either choice.
  const gauss::Solution all = gauss::solve_columns(300, a, 40, b);
  ASSERT_EQ(all.outcome, gauss::Outcome::kSolved);
  gauss::Options many;
  many.threads = testing_support::many_threads();
  // Column 0 travels through elimination as b. The others are held as extra coefficients at n + c
  // - 1, so columns 1, 20 and 39 are at 300, 319 and 338, the last being the far end of the
  // widened rows.
  for (const std::int64_t c : {0, 1, 20, 39}) {
    const gauss::Solution alone = gauss::solve(gauss::System(300, a, column(b, 300, 40, c)), many);
    EXPECT_EQ(bits_of(column(all.x, 300, 40, c)), bits_of(alone.x)) << "column " << c;
  }
}

#ifdef GAUSS_HAVE_X87
TEST(SolveColumns, RandomSystemsGiveTheX87BitsOfEachColumn) {
  const auto [a, b] = random_columns(33, 5, 31, false, true);
  const gauss::Solution all = gauss::solve_columns(33, a, 5, b);
  ASSERT_EQ(all.outcome, gauss::Outcome::kSolved);
  for (std::int64_t c = 0; c < 5; ++c) {
    // Built again for each column, since x87_eliminate overwrites both the rows and the right-hand
    // side.
    testing_support::X87Rows rows;
    for (std::int64_t i = 0; i < 33; ++i) {
      rows.emplace_back(a.begin() + i * 33, a.begin() + (i + 1) * 33);
    }
    Vec rhs = column(b, 33, 5, c);
    ASSERT_TRUE(testing_support::x87_eliminate(rows, rhs));
    EXPECT_EQ(bits_of(column(all.x, 33, 5, c)),
              bits_of(testing_support::x87_back_substitute(rows, rhs)))
        << "column " << c;
  }
}
#endif

TEST(SolveColumns, SizesThatDoNotFitAreInvalidArguments) {
  const Vec four(4, 1.0f);
  // Three columns for two equations need 6 entries in b, not 4; the next line has 3 coefficients
  // where 4 are needed.
  EXPECT_THROW(gauss::solve_columns(2, four, 3, four), std::invalid_argument);
  EXPECT_THROW(gauss::solve_columns(2, Vec(3, 1.0f), 2, four), std::invalid_argument);
  EXPECT_THROW(gauss::solve_columns(2, four, -1, {}), std::invalid_argument);
  // A negative n must be refused before it is converted to an unsigned size.
  EXPECT_THROW(gauss::solve_columns(-1, {}, 0, {}), std::invalid_argument);
  // With no equations b must be empty whatever k is; this is checked apart, since the usual check
  // divides by n.
  EXPECT_THROW(gauss::solve_columns(0, {}, 1, four), std::invalid_argument);
  EXPECT_THROW(gauss::solve_columns(gauss::kMaxEquations + 1, {}, 0, {}), std::invalid_argument);
  gauss::Options bad;
  bad.threads = -1;
  // The sizes fit here, so it is the thread count that is refused, and before elimination could
  // report the zero pivot of four equal coefficients.
  EXPECT_THROW(gauss::solve_columns(2, four, 2, four, bad), std::invalid_argument);
}

}  // namespace

}  // namespace gauss
