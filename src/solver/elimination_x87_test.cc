// The solver against the same algorithm run on a real x87 unit.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "solver/back_substitution.h"
#include "solver/elimination.h"
#include "platform/thread_pool.h"
#include "solver/row_exchange.h"
#include "support/random_singles.h"
#include "support/solver_settings.h"
#include "support/store_fixture.h"
#include "support/x87_solver.h"

namespace gauss {

#ifdef GAUSS_HAVE_X87

namespace {

using testing_support::bits;
using testing_support::x87_back_substitute;
using testing_support::x87_eliminate;
using Rows = testing_support::X87Rows;

void expect_same_bits(const std::vector<float>& want, const float* got, const char* what,
                      const std::string& trial) {
  for (std::size_t j = 0; j < want.size(); ++j) {
    ASSERT_EQ(bits(got[j]), bits(want[j])) << what << "[" << j << "] " << trial;
  }
}

TEST(EliminationX87, RandomSystemsMatchBitForBit) {
  testing_support::RandomSingles rnd(20261222);
  const std::vector<testing_support::SolverSetting> settings = testing_support::solver_settings();
  std::vector<std::unique_ptr<platform::ThreadPool>> pools;
  for (const testing_support::SolverSetting& setting : settings) {
    pools.push_back(std::make_unique<platform::ThreadPool>(setting.threads));
  }
  for (int trial = 0; trial < 3000; ++trial) {
    const std::int64_t n = 1 + static_cast<std::int64_t>(rnd.engine()() % 40);
    const bool specials = trial % 10 == 0;
    // Two in three systems are strictly diagonally dominant (the diagonal
    // outweighs any row of ordinary values), so their pivots stay far from
    // zero and they must reach back substitution; the others hold anything.
    const bool dominant = trial % 3 != 0;
    // One in ten has entries of +-[1, 2) beside a diagonal of 2^16, whose
    // steps sit at the lower edge of the single lanes' window.
    const bool edge = trial % 10 == 5;
    store::System s = testing_support::allocated(n);
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) {
        s.a(i)[j] = dominant ? rnd.ordinary() : rnd.next(specials);
        if (edge) {
          const auto u = static_cast<std::uint32_t>(rnd.engine()());
          s.a(i)[j] = std::bit_cast<float>((u & 0x807FFFFFu) | 0x3F800000u);
        }
      }
      if (dominant) s.a(i)[i] = 1e4f * static_cast<float>(n) + rnd.ordinary();
      if (edge) s.a(i)[i] = 0x1p16f;
      s.b()[i] = rnd.next(specials);
    }
    solver::exchange_rows(s);
    Rows a = testing_support::matrix(s);
    std::vector<float> b = testing_support::rhs(s);

    const bool ok = x87_eliminate(a, b);
    if (dominant) {
      ASSERT_TRUE(ok) << "a dominant system stopped, trial " << trial;
    }
    const std::vector<float> x = ok ? x87_back_substitute(a, b) : std::vector<float>();
    // Each trial takes one setting in turn: all of them meet every kind of system.
    const std::size_t k = static_cast<std::size_t>(trial) % settings.size();
    const std::string what = "trial " + std::to_string(trial) + ", " + settings[k].label();
    ASSERT_EQ(solver::eliminate(s, *pools[k], settings[k].kernel.kernel), ok) << what;
    for (std::int64_t i = 0; i < n; ++i) expect_same_bits(a[i], s.a(i), "a row", what);
    expect_same_bits(b, s.b(), "b", what);
    if (ok) {
      solver::back_substitute(s);
      expect_same_bits(x, s.x(), "x", what);
    }
  }
}

}  // namespace

#endif

}  // namespace gauss
