// Blocked elimination, with every kernel this processor runs and several
// thread counts, against the plain loop: the same bits in every entry of
// a (padding included), b and x, and the same stop.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/thread_pool.h"
#include "solver/back_substitution.h"
#include "solver/block_kernel.h"
#include "solver/elimination.h"
#include "solver/panel_update.h"
#include "solver/reference_elimination.h"
#include "support/random_singles.h"
#include "support/solver_settings.h"
#include "support/store_fixture.h"

namespace {

using testing_support::bits;
using testing_support::RandomSingles;

// Fills a system of n equations.
using Maker = std::function<void(store::System&, RandomSingles&)>;

void dominant(store::System& s, RandomSingles& rnd) {
  const std::int64_t n = s.n();
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = rnd.ordinary();
    s.a(i)[i] = 1e4f * static_cast<float>(n) + rnd.ordinary();
    s.b()[i] = rnd.ordinary();
  }
}

// Anything: zeros, subnormals, huge values, any pattern, infinities and
// NaNs now and then.
void anything(store::System& s, RandomSingles& rnd) {
  for (std::int64_t i = 0; i < s.n(); ++i) {
    for (std::int64_t j = 0; j < s.n(); ++j) s.a(i)[j] = rnd.next(true);
    s.b()[i] = rnd.next(true);
  }
}

// Small integers, as hand-written systems have: many steps exact, many
// results exactly zero or exactly on a midpoint.
void integers(store::System& s, RandomSingles& rnd) {
  for (std::int64_t i = 0; i < s.n(); ++i) {
    for (std::int64_t j = 0; j < s.n(); ++j) {
      s.a(i)[j] = static_cast<float>(static_cast<int>(rnd.engine()() % 9) - 4);
    }
    s.a(i)[i] = 40.0f + static_cast<float>(i % 7);
    s.b()[i] = static_cast<float>(static_cast<int>(rnd.engine()() % 19) - 9);
  }
}

// Pivot `at` is 1 and every earlier pivot equation is a unit row, so the
// steps before it change nothing; then every entry right of column `at`
// meets a double-rounding trap at pivot `at`. With b = (1 + x 2^-23) 2^-12
// and m = (1 - x 2^-23) 2^-12, b*m = 2^-24 - x^2 2^-70, so for an odd a in
// [1, 2) the exact a - b*m lies x^2 2^-70 above the midpoint a - 2^-24:
// close enough for its double to be that midpoint (whose single, ties to
// even, is a - 2^-23), far enough for the x87's 64 bits to round it up to
// a. A negated b puts it as far below the midpoint above a.
Maker traps_at(std::int64_t at) {
  return [at](store::System& s, RandomSingles& rnd) {
    const std::int64_t n = s.n();
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = 0.0f;
      if (i <= at) s.a(i)[i] = 1.0f;
      s.b()[i] = rnd.ordinary();
    }
    const float x = static_cast<float>(9 + rnd.engine()() % 200);
    const float b = (1.0f + x * 0x1p-23f) * 0x1p-12f;
    const float m = (1.0f - x * 0x1p-23f) * 0x1p-12f;
    for (std::int64_t j = at + 1; j < n; ++j) s.a(at)[j] = (j % 5 == 4) ? -b : b;
    for (std::int64_t i = at + 1; i < n; ++i) {
      s.a(i)[at] = m;
      for (std::int64_t j = at + 1; j < n; ++j) {
        const auto odd = 0x3F800001u | (static_cast<std::uint32_t>(rnd.engine()()) & 0x7FFFFEu);
        s.a(i)[j] = std::bit_cast<float>(odd);
      }
    }
  };
}

// Results below 2^-126: entries and products of the order of 2^-130, and
// the subnormals they round to.
void tiny(store::System& s, RandomSingles& rnd) {
  const std::int64_t n = s.n();
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = rnd.ordinary() * 0x1p-124f;
    s.a(i)[i] = 0x1p-2f * static_cast<float>(n);
    s.b()[i] = rnd.ordinary();
  }
}

// Pivots far from 1: multipliers up to the overflow of a single and down
// to its subnormals.
void extreme_multipliers(store::System& s, RandomSingles& rnd) {
  const std::int64_t n = s.n();
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = rnd.ordinary();
    s.a(i)[i] = (i % 2 == 0) ? 0x1p-100f * rnd.ordinary() + 0x1p-110f : 0x1p100f;
    s.b()[i] = rnd.ordinary();
  }
}

// Equation `at` repeats the one before it (or, at 0, has a zero first
// entry), so pivot `at` comes out exactly zero.
Maker zero_pivot_at(std::int64_t at) {
  return [at](store::System& s, RandomSingles& rnd) {
    dominant(s, rnd);
    if (at == 0) {
      s.a(0)[0] = 0.0f;
      return;
    }
    std::memcpy(s.a(at), s.a(at - 1), static_cast<std::size_t>(s.n()) * sizeof(float));
    s.b()[at] = s.b()[at - 1] + 1.0f;
  };
}

void expect_same(const store::System& want, const store::System& got, const std::string& what) {
  for (std::int64_t i = 0; i < want.n(); ++i) {
    for (std::int64_t j = 0; j < want.stride(); ++j) {
      ASSERT_EQ(bits(got.a(i)[j]), bits(want.a(i)[j])) << what << " a[" << i << "][" << j << "]";
    }
    ASSERT_EQ(bits(got.b()[i]), bits(want.b()[i])) << what << " b[" << i << "]";
    ASSERT_EQ(bits(got.x()[i]), bits(want.x()[i])) << what << " x[" << i << "]";
  }
}

// Every kernel and thread count on one system.
void check_system(const store::System& original, const std::string& what) {
  store::System want = testing_support::copied(original);
  const bool ok = solver::eliminate_reference(want);
  if (ok) solver::back_substitute(want);
  for (const testing_support::SolverSetting& setting : testing_support::solver_settings()) {
    platform::ThreadPool pool(setting.threads);
    store::System got = testing_support::copied(original);
    const std::string label = what + ", " + setting.label();
    ASSERT_EQ(solver::eliminate(got, pool, setting.kernel.kernel), ok) << label;
    if (ok) solver::back_substitute(got);
    expect_same(want, got, label);
  }
}

void check_sizes(const Maker& make, const std::string& name,
                 std::initializer_list<std::int64_t> sizes, std::uint64_t seed) {
  RandomSingles rnd(seed);
  for (std::int64_t n : sizes) {
    store::System s = testing_support::allocated(n);
    make(s, rnd);
    check_system(s, name + ", N = " + std::to_string(n));
    if (testing::Test::HasFatalFailure()) return;
  }
}

constexpr std::int64_t P = solver::kPanelPivots;

TEST(EliminationIdentity, RandomSystems) {
  check_sizes(dominant, "dominant", {1, 2, 3, 5, 17, P - 1, P, P + 1, 2 * P + 3, 150, 257}, 1);
  check_sizes(anything, "anything", {1, 2, 3, 7, P + 1, 77, 130}, 2);
  check_sizes(integers, "integers", {4, 33, 100, 161}, 3);
}

TEST(EliminationIdentity, AdversarialSystems) {
  check_sizes(tiny, "tiny", {3, 40, 99}, 4);
  check_sizes(extreme_multipliers, "extreme multipliers", {5, 70, 131}, 5);
  for (std::int64_t at : {std::int64_t{0}, std::int64_t{1}, P - 1, P, P + 5, 3 * P}) {
    check_sizes(traps_at(at), "traps at pivot " + std::to_string(at), {at + 2, at + 19, at + 70},
                6 + at);
  }
}

TEST(EliminationIdentity, ZeroPivotAtFirstMiddleAndLastStep) {
  for (std::int64_t n : {std::int64_t{1}, std::int64_t{2}, std::int64_t{9}, P, P + 1, 2 * P + 7,
                         std::int64_t{140}}) {
    for (std::int64_t at : {std::int64_t{0}, n / 2, P - 1, P, P + 1, n - 1}) {
      if (at >= n) continue;
      check_sizes(zero_pivot_at(at), "zero pivot at " + std::to_string(at), {n}, 100 + at);
    }
  }
}

}  // namespace
