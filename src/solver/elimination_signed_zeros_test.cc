// Pairs of -0 placed where a skipped zero step would show. An equation
// below a panel holds -0 in a column c of the panel's head, after a block
// of pivots under which it holds only zeros (all its multipliers there are
// zeros), and -0 in a later column d. A step of that block whose product
// is -0 turns the -0 at c into +0 (-0 - (-0) is +0), which decides the sign
// of the zero multiplier of pivot c, which in turn decides whether pivot
// c's step turns the -0 at d into +0. Random -0s never form such a pair.
//
// The expected sign at d is worked out by hand for every case, and the
// whole system is held to the x87 unit running the plain loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/thread_pool.h"
#include "solver/elimination.h"
#include "support/solver_settings.h"
#include "support/store_fixture.h"
#include "support/x87_solver.h"

namespace gauss {

namespace {

using testing_support::bits;

// Every diagonal entry 10 but pivots r and c; pivot row r holds f in
// column c, pivot row c holds g in column d; equation i holds -0 in
// columns c and d; every other entry +0, every b 1.
struct Pair {
  const char* name;
  std::int64_t n, i, r, c, d;
  float pivot_r, f, pivot_c, g;
  std::uint32_t want_d;  // a[i][d] after elimination
};

constexpr std::uint32_t kMinusZero = 0x80000000u;
constexpr std::uint32_t kPlusZero = 0;

// Multipliers of +0 over a pivot take the pivot's sign. The step of pivot r
// at c subtracts f * (+0 / pivot_r); where that is -0, c becomes +0. Then
// pivot c's multiplier is a[i][c] / pivot_c, and its step at d subtracts g
// times it: -0 there makes d +0, +0 leaves it -0. Every other step at c
// and d subtracts +0 (a positive pivot's +0 times a +0). Equation i never
// takes pivot d, whose own step would make d +0 whatever its sign: d lies
// right of i's diagonal.
const Pair kPairs[] = {
    // The system of the report: c in the second head block of the first
    // panel for panels of 32 and of 48.
    {"c after the first block", 70, 66, 5, 20, 67, 10, -1, 10, 1, kMinusZero},
    {"pivot c negative", 70, 66, 5, 20, 67, 10, -1, -10, 1, kPlusZero},
    {"g negative", 70, 66, 5, 20, 67, 10, -1, 10, -1, kPlusZero},
    {"both negative", 70, 66, 5, 20, 67, 10, -1, -10, -1, kMinusZero},
    // The step at c subtracts +0: c stays -0 either way.
    {"f positive", 70, 66, 5, 20, 67, 10, 1, 10, 1, kPlusZero},
    // d far right of i, i in the second panel (for panels of 32).
    {"d in a later tile", 300, 40, 5, 20, 290, 10, -1, 10, 1, kMinusZero},
    // The second panel's blocks for panels of 32; for 48, r in the first
    // panel's third block and c in the second panel.
    {"in the second panel", 130, 100, 40, 50, 120, 10, -1, 10, 1, kMinusZero},
    {"in the second panel, both negative", 130, 100, 40, 50, 129, 10, -1, -10, -1, kMinusZero},
    // For panels of 48: c in the third block, after one block (r in the
    // second) or two (r in the first) of zero multipliers.
    {"c in the third block", 130, 100, 20, 36, 110, 10, -1, 10, 1, kMinusZero},
    {"c after two blocks", 130, 100, 5, 40, 110, 10, -1, -10, 1, kPlusZero},
};

store::System build(const Pair& p) {
  store::System s = testing_support::allocated(p.n);
  for (std::int64_t k = 0; k < p.n; ++k) {
    for (std::int64_t j = 0; j < p.n; ++j) s.a(k)[j] = 0.0f;
    s.a(k)[k] = k == p.r ? p.pivot_r : k == p.c ? p.pivot_c : 10.0f;
    s.b()[k] = 1.0f;
  }
  s.a(p.r)[p.c] = p.f;
  s.a(p.c)[p.d] = p.g;
  s.a(p.i)[p.c] = -0.0f;
  s.a(p.i)[p.d] = -0.0f;
  return s;
}

constexpr solver::Blocking kBlockings[] = {{}, {16, 16}, {48, 32}};

TEST(EliminationSignedZeros, PairsOfNegativeZerosKeepTheirSigns) {
  for (const Pair& p : kPairs) {
    const store::System original = build(p);
#ifdef GAUSS_HAVE_X87
    testing_support::X87Rows a = testing_support::matrix(original);
    std::vector<float> b = testing_support::rhs(original);
    ASSERT_TRUE(testing_support::x87_eliminate(a, b)) << p.name;
    ASSERT_EQ(bits(a[p.i][p.d]), p.want_d) << p.name << ": the case is worked out wrong";
#endif
    for (const testing_support::SolverSetting& setting : testing_support::solver_settings()) {
      platform::ThreadPool pool(setting.threads);
      for (const solver::Blocking& blocking : kBlockings) {
        const std::string what = std::string(p.name) + ", " + setting.label() + ", panels of " +
                                 std::to_string(blocking.panel_pivots);
        store::System got = testing_support::copied(original);
        ASSERT_TRUE(solver::eliminate(got, pool, setting.kernel.kernel, nullptr, blocking)) << what;
        EXPECT_EQ(bits(got.a(p.i)[p.d]), p.want_d) << what;
#ifdef GAUSS_HAVE_X87
        for (std::int64_t k = 0; k < p.n; ++k) {
          for (std::int64_t j = 0; j < p.n; ++j) {
            ASSERT_EQ(bits(got.a(k)[j]), bits(a[k][j])) << what << ", a[" << k << "][" << j << "]";
          }
          ASSERT_EQ(bits(got.b()[k]), bits(b[k])) << what << ", b[" << k << "]";
        }
#endif
      }
    }
  }
}

}  // namespace

}  // namespace gauss
