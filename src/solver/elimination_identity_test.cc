// Blocked elimination, with every kernel this processor runs and several
// thread counts, against the plain loop: the same bits in every entry of
// a (padding included), b and x, and the same stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/thread_pool.h"
#include "solver/back_substitution.h"
#include "solver/block_kernel.h"
#include "solver/elimination.h"
#include "solver/reference_elimination.h"
#include "support/random_singles.h"
#include "support/solver_settings.h"
#include "support/store_fixture.h"

namespace gauss {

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
// a. A negated b puts it as far below the midpoint above a. Among
// subnormals, b = (2^23 - 1) 2^-149 and m = (1 + 2^-23) 2^-24 make b*m =
// 2^-150 - 2^-196, a trap for an odd a in [2^-142, 2^-132), and every step
// after pivot `at` is one among subnormals.
Maker traps_at(std::int64_t at, bool among_subnormals = false) {
  return [at, among_subnormals](store::System& s, RandomSingles& rnd) {
    const std::int64_t n = s.n();
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = 0.0f;
      if (i <= at) s.a(i)[i] = 1.0f;
      s.b()[i] = rnd.ordinary();
    }
    const float x = static_cast<float>(9 + rnd.engine()() % 200);
    const float b = among_subnormals ? 0x0.fffffep-126f : (1.0f + x * 0x1p-23f) * 0x1p-12f;
    const float m = among_subnormals ? 0x1.000002p-24f : (1.0f - x * 0x1p-23f) * 0x1p-12f;
    for (std::int64_t j = at + 1; j < n; ++j) s.a(at)[j] = (j % 5 == 4) ? -b : b;
    for (std::int64_t i = at + 1; i < n; ++i) {
      s.a(i)[at] = m;
      for (std::int64_t j = at + 1; j < n; ++j) {
        const auto r = static_cast<std::uint32_t>(rnd.engine()());
        const std::uint32_t odd =
            among_subnormals ? 1u | (0x80u + r % 0xFF80u) << 1 : 0x3F800001u | (r & 0x7FFFFEu);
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

// A dominant system scaled until every entry is a subnormal (the diagonal
// near 2^-129 at N = 99): most steps round onto the subnormals' grid, some
// onto its midpoints.
void subnormal(store::System& s, RandomSingles& rnd) {
  const std::int64_t n = s.n();
  const float scale = 0x1p-136f;
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = rnd.ordinary() * 0x1p-12f * scale;
    s.a(i)[i] = (static_cast<float>(n) + rnd.ordinary() * 0x1p-12f) * scale;
    s.b()[i] = rnd.ordinary() * scale;
  }
}

// A dominant system whose columns, in runs of 8 to 64, are scaled by
// 2^-140 or left as they are: the multipliers are those of the unscaled
// system, and a row's blocks of columns lie in either range, next to each
// other (among the subnormals, all but the diagonal's).
void subnormal_columns(store::System& s, RandomSingles& rnd) {
  dominant(s, rnd);
  const std::int64_t n = s.n();
  bool scaled = false;
  for (std::int64_t j = 0; j < n;) {
    const std::int64_t run = 8 * (1 + static_cast<std::int64_t>(rnd.engine()() % 8));
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t k = j; k < std::min(n, j + run); ++k) {
        if (scaled) s.a(i)[k] *= 0x1p-140f;
      }
    }
    j += run;
    scaled = !scaled;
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

// Pivot equation 0 holds +inf in column `at`, pivot equation 1 a NaN of
// its own there (positive, with a payload), and every equation below +inf
// there too, with a positive first entry: pivot 0 turns each infinity
// below into inf - inf, the x87's negative default NaN, which then meets
// pivot 1's NaN. Which of two NaNs comes out is the x87's rule, not a
// vector unit's, so the tile holding column `at` must take the exact
// route, whichever tile of the panel that is.
Maker nans_meet_at(std::int64_t at) {
  return [at](store::System& s, RandomSingles& rnd) {
    dominant(s, rnd);
    const float inf = std::numeric_limits<float>::infinity();
    for (std::int64_t i = 1; i < s.n(); ++i) s.a(i)[0] = std::abs(s.a(i)[0]) + 1.0f;
    for (std::int64_t i = 0; i < s.n(); ++i) s.a(i)[at] = inf;
    s.a(1)[at] = std::bit_cast<float>(0x7FC12345u);
  };
}

// Every entry an infinity of either sign: the first step's multipliers are
// inf / inf, the default NaN, and so is every entry it updates.
void infinities(store::System& s, RandomSingles& rnd) {
  const float inf = std::numeric_limits<float>::infinity();
  for (std::int64_t i = 0; i < s.n(); ++i) {
    for (std::int64_t j = 0; j < s.n(); ++j) s.a(i)[j] = rnd.engine()() % 2 ? inf : -inf;
    s.b()[i] = rnd.ordinary();
  }
}

// A dominant system with infinities in about one entry in `one_in`, and
// the NaN `nan` in as many: infinities meet finite entries, zeros and each
// other; NaNs meet infinities and invalid operations.
Maker dominant_with(std::uint32_t one_in, std::uint32_t nan) {
  return [one_in, nan](store::System& s, RandomSingles& rnd) {
    dominant(s, rnd);
    const float inf = std::numeric_limits<float>::infinity();
    for (std::int64_t i = 0; i < s.n(); ++i) {
      for (std::int64_t j = 0; j < s.n(); ++j) {
        const std::uint32_t r = static_cast<std::uint32_t>(rnd.engine()()) % (2 * one_in);
        if (r == 0) s.a(i)[j] = inf;
        if (r == 1) s.a(i)[j] = -inf;
        if (r == 2) s.a(i)[j] = std::bit_cast<float>(nan);
        if (r == 3) s.a(i)[j] = 0.0f;
      }
    }
  };
}

// Every entry the NaN `nan`, as a file of -NAN (the default NaN) or +NAN
// gives.
Maker all_nan(std::uint32_t nan) {
  return [nan](store::System& s, RandomSingles&) {
    for (std::int64_t i = 0; i < s.n(); ++i) {
      for (std::int64_t j = 0; j < s.n(); ++j) s.a(i)[j] = std::bit_cast<float>(nan);
      s.b()[i] = std::bit_cast<float>(nan);
    }
  };
}

// Zeros of both signs, infinities and NaN where a system of mostly zeros
// has them: elimination skips steps that subtract zeros, and these are the
// entries whose bits such a step would change (-0 becomes +0 where the
// product is -0; an infinity times a zero multiplier is a NaN; a
// signalling NaN comes out quiet).
struct Sprinkle {
  int negative_zeros;  // -0 anywhere
  int specials;        // infinities and NaN anywhere
  int specials_in_b;   // and in b
  int specials_right;  // and just right of the diagonal, among a panel's pivots
};

// Where `held` says, an ordinary value; zeros elsewhere; a diagonal of
// either sign; then the sprinkle, at random places.
Maker pattern(std::function<bool(std::int64_t, std::int64_t)> held, Sprinkle sprinkle) {
  return [held, sprinkle](store::System& s, RandomSingles& rnd) {
    const std::int64_t n = s.n();
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = held(i, j) ? rnd.ordinary() : 0.0f;
      const float diagonal = 1e4f * static_cast<float>(n) + rnd.ordinary();
      s.a(i)[i] = rnd.engine()() % 3 == 0 ? -diagonal : diagonal;
      s.b()[i] = rnd.engine()() % 5 == 0 ? 0.0f : rnd.ordinary();
    }
    const auto random_below = [&](std::int64_t bound) {
      return static_cast<std::int64_t>(rnd.engine()() % static_cast<std::uint64_t>(bound));
    };
    // Column n stands for b.
    const auto place = [&](float v, std::int64_t i, std::int64_t j) {
      if (i != j && j <= n) (j == n ? s.b()[i] : s.a(i)[j]) = v;
    };
    for (int k = 0; k < sprinkle.negative_zeros; ++k) {
      place(-0.0f, random_below(n), random_below(n + 1));
    }
    // A signalling NaN too, as a caller may hand over: a step makes it quiet.
    const float specials[] = {std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              std::bit_cast<float>(0x7FA00000u)};
    for (int k = 0; k < sprinkle.specials; ++k) {
      place(specials[k % 4], random_below(n), random_below(n + 1));
    }
    for (int k = 0; k < sprinkle.specials_in_b; ++k) place(specials[k % 4], random_below(n), n);
    for (int k = 0; k < sprinkle.specials_right; ++k) {
      const std::int64_t i = random_below(n);
      place(specials[k % 4], i, i + 1 + random_below(8));
    }
  };
}

// Entries within w of the diagonal.
Maker banded(std::int64_t w, Sprinkle sprinkle) {
  return pattern([w](std::int64_t i, std::int64_t j) { return std::abs(i - j) <= w; }, sprinkle);
}

// Square blocks of `size` equations along the diagonal.
Maker block_diagonal(std::int64_t size, Sprinkle sprinkle) {
  return pattern([size](std::int64_t i, std::int64_t j) { return i / size == j / size; },
                 sprinkle);
}

// About one entry in `one_in`, anywhere.
Maker sparse(std::uint32_t one_in, Sprinkle sprinkle) {
  return pattern(
      [one_in](std::int64_t i, std::int64_t j) {
        const auto h = static_cast<std::uint32_t>((i * 7919 + j * 104729) ^ (i * j));
        return (h * 2654435761u >> 7) % one_in == 0;
      },
      sprinkle);
}

// An equation takes every tile of the first panel and comes out with -0
// in its last columns, then passes panels with zero multipliers, until one
// whose pivot equations hold -1 there makes each -0 a +0 (-0 - (-1 * -0)
// is +0): what elimination knows of the equation must say where the first
// panel wrote. Pivot 0 is 1 with 2^-80 in every column; the equations
// from 100 on have 2^-80 under it, so a product of 2^-160 leaves them -0
// where they held +0; every later pivot is -1, and those of equations 48
// to 99 have -1 in the last four columns.
void negative_zeros_made_by_a_panel(store::System& s, RandomSingles& rnd) {
  const std::int64_t n = s.n();
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = 0.0f;
    s.a(i)[i] = i == 0 ? 1.0f : -1.0f;
    s.b()[i] = rnd.ordinary();
  }
  for (std::int64_t j = 1; j < n; ++j) s.a(0)[j] = 0x1p-80f;
  for (std::int64_t i = 100; i < n; ++i) s.a(i)[0] = 0x1p-80f;
  for (std::int64_t i = 48; i < 100; ++i) {
    for (std::int64_t j = n - 4; j < n; ++j) s.a(i)[j] = -1.0f;
  }
}

// Entries of +-[1, 2) beside a diagonal of 2^16: multipliers of [2^-16,
// 2^-15), so that each step sits at the lower edge of the single lanes'
// window (s = 111), or one outside it where an entry has grown past 2.
void single_lane_edge(store::System& s, RandomSingles& rnd) {
  const std::int64_t n = s.n();
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) {
      const auto u = static_cast<std::uint32_t>(rnd.engine()());
      s.a(i)[j] = std::bit_cast<float>((u & 0x807FFFFFu) | 0x3F800000u);
    }
    s.a(i)[i] = 0x1p16f;
    s.b()[i] = rnd.ordinary();
  }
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

// A kernel that checks what elimination tells it, whether every panel
// entry it may read is finite and whether every NaN among them is the
// default one (a vector kernel trusts both to keep the x87's rules for
// infinities and NaN), and then does the scalar kernel's work. Counts its
// calls by what it was told, and those told wrong.
struct Told {
  std::atomic<std::int64_t> finite{0}, not_finite{0}, wrong{0};
};
Told told;

void checking_kernel(const solver::RowGroup& group, const solver::PanelRows& panel,
                     std::int64_t from, std::int64_t to) {
  bool finite = true, default_nans = true;
  for (int p = 0; p < panel.count; ++p) {
    const double* const pivot = panel.values + p * panel.stride;
    for (std::int64_t j = from; j < to; ++j) {
      finite &= std::isfinite(pivot[j]);
      default_nans &=
          !std::isnan(pivot[j]) || bits(static_cast<float>(pivot[j])) == solver::kDefaultNaN;
    }
  }
  // Told of a tile as a whole, a kernel may be told of foreign NaNs its
  // columns do not hold, never the other way.
  const bool wrong = panel.finite != finite || (panel.default_nans && !default_nans);
  std::atomic<std::int64_t>& count =
      wrong ? told.wrong : finite ? told.finite : told.not_finite;
  count.fetch_add(1, std::memory_order_relaxed);
  solver::update_block_scalar(group, panel, from, to);
}

// The default blocking, and small ones that cross many panels and tiles at
// small N: tiles narrower than a panel, and panels that are no power of 2.
constexpr solver::Blocking kBlockings[] = {{}, {16, 16}, {48, 32}};

// Every kernel, thread count and blocking on one system.
void check_system(const store::System& original, const std::string& what) {
  store::System want = testing_support::copied(original);
  const bool ok = solver::eliminate_reference(want);
  if (ok) solver::back_substitute(want);
  std::vector<solver::NamedKernel> kernels(solver::every_kernel().begin(),
                                           solver::every_kernel().end());
  kernels.push_back({"checking", {checking_kernel, nullptr}});
  for (const solver::NamedKernel& k : kernels) {
    for (const int threads : testing_support::tested_thread_counts()) {
      platform::ThreadPool pool(threads);
      for (const solver::Blocking& blocking : kBlockings) {
        store::System got = testing_support::copied(original);
        const std::string label = what + ", " + k.name + ", " + std::to_string(threads) +
                                  " threads, panels of " + std::to_string(blocking.panel_pivots) +
                                  ", tiles of " + std::to_string(blocking.tile_columns);
        ASSERT_EQ(solver::eliminate(got, pool, k.kernel, nullptr, blocking), ok) << label;
        if (ok) solver::back_substitute(got);
        expect_same(want, got, label);
        ASSERT_EQ(told.wrong.load(), 0) << label;
      }
    }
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

constexpr std::int64_t P = solver::Blocking{}.panel_pivots;

TEST(EliminationIdentity, RandomSystems) {
  check_sizes(dominant, "dominant", {1, 2, 3, 5, 17, P - 1, P, P + 1, 2 * P + 3, 150, 257}, 1);
  check_sizes(anything, "anything", {1, 2, 3, 7, P + 1, 77, 130}, 2);
  check_sizes(integers, "integers", {4, 33, 100, 161}, 3);
}

// The kernels in single lanes, counted: a kernel whose update adds what
// the one under test did in single lanes.
solver::CountedUpdate counted_under_test = nullptr;
std::atomic<std::int64_t> single_updates{0}, all_updates{0};
void counting_update(const solver::RowGroup& group, const solver::PanelRows& panel,
                     std::int64_t from, std::int64_t to) {
  solver::SingleLaneShare share;
  counted_under_test(group, panel, from, to, share);
  single_updates.fetch_add(share.single, std::memory_order_relaxed);
  all_updates.fetch_add(share.all, std::memory_order_relaxed);
}

// Systems at the edge of the single lanes' window: the same bits as the
// plain loop from every kernel, and a good part of the updates made in
// single lanes at every thread count.
TEST(EliminationIdentity, SingleLanesAtTheWindowsEdge) {
  check_sizes(single_lane_edge, "at the single lanes' edge", {P + 1, 100, 257}, 40);
  for (const solver::NamedKernel& k : solver::every_kernel()) {
    if (k.kernel.counted == nullptr) continue;
    counted_under_test = k.kernel.counted;
    for (const int threads : testing_support::tested_thread_counts()) {
      RandomSingles rnd(41);
      store::System s = testing_support::allocated(200);
      single_lane_edge(s, rnd);
      store::System want = testing_support::copied(s);
      ASSERT_TRUE(solver::eliminate_reference(want));
      single_updates = all_updates = 0;
      platform::ThreadPool pool(threads);
      ASSERT_TRUE(solver::eliminate(s, pool, {counting_update, k.kernel.head}));
      const std::string what = std::string(k.name) + ", " + std::to_string(threads) + " threads";
      expect_same(want, s, what);
      EXPECT_GT(single_updates.load() * 4, all_updates.load()) << what;
    }
  }
}

TEST(EliminationIdentity, AdversarialSystems) {
  check_sizes(tiny, "tiny", {3, 40, 99}, 4);
  check_sizes(subnormal, "subnormal", {3, 40, 99, 300}, 9);
  check_sizes(subnormal_columns, "columns scaled into the subnormals", {P + 1, 150, 300}, 13);
  check_sizes(extreme_multipliers, "extreme multipliers", {5, 70, 131}, 5);
  for (std::int64_t at : {std::int64_t{0}, std::int64_t{1}, P - 1, P, P + 5, 3 * P}) {
    check_sizes(traps_at(at), "traps at pivot " + std::to_string(at), {at + 2, at + 19, at + 70},
                6 + at);
  }
  for (std::int64_t at : {std::int64_t{0}, P + 5}) {
    check_sizes(traps_at(at, true), "traps among subnormals at pivot " + std::to_string(at),
                {at + 19, at + 70}, 50 + at);
  }
}

TEST(EliminationIdentity, InfinitiesAndNaNs) {
  constexpr std::uint32_t kPositiveNaN = 0x7FC00000u;
  check_sizes(infinities, "infinities", {3, P + 1, 99}, 30);
  check_sizes(dominant_with(64, solver::kDefaultNaN), "infinities and default NaNs", {40, 99}, 31);
  check_sizes(dominant_with(64, kPositiveNaN), "infinities and positive NaNs", {40, 99}, 32);
  check_sizes(dominant_with(4, solver::kDefaultNaN), "many infinities and default NaNs", {70}, 33);
  check_sizes(all_nan(solver::kDefaultNaN), "every entry the default NaN", {P + 1, 99}, 34);
  check_sizes(all_nan(kPositiveNaN), "every entry a positive NaN", {P + 1}, 35);
}

TEST(EliminationIdentity, NaNsMeetInALateTile) {
  const std::int64_t not_finite = told.not_finite.load();
  check_sizes(nans_meet_at(40), "NaNs meet at column 40", {70}, 7);
  check_sizes(nans_meet_at(290), "NaNs meet at column 290", {300}, 8);
  EXPECT_GT(told.not_finite.load(), not_finite);
}

// Systems of mostly zeros, whose zero steps elimination skips: bands and
// blocks that cross the edges of panels and tiles, with signed zeros,
// infinities and NaN in and outside them.
TEST(EliminationIdentity, MostlyZeros) {
  const Sprinkle none{0, 0, 0, 0}, zeros{40, 0, 0, 0}, all{40, 4, 0, 0}, in_b{40, 0, 2, 0},
      right{40, 0, 0, 2};
  const struct {
    const char* name;
    Maker make;
  } families[] = {
      {"tridiagonal", banded(1, none)},
      {"tridiagonal, -0 sprinkled", banded(1, zeros)},
      {"tridiagonal, -0, infinities and NaN sprinkled", banded(1, all)},
      {"tridiagonal, -0, infinities and NaN sprinkled thickly", banded(1, {200, 12, 0, 0})},
      {"tridiagonal, infinities and NaN in b", banded(1, in_b)},
      {"tridiagonal, infinities and NaN right of the diagonal", banded(1, right)},
      {"pentadiagonal, -0 sprinkled", banded(2, zeros)},
      {"pentadiagonal, -0, infinities and NaN sprinkled", banded(2, all)},
      {"band of 20, -0 sprinkled", banded(20, zeros)},
      {"blocks of 24, -0 sprinkled", block_diagonal(24, zeros)},
      {"blocks of 40, -0, infinities and NaN sprinkled", block_diagonal(40, all)},
      // Blocks do not pass a NaN on to the next, as a band does.
      {"blocks of 24, infinities and NaN in b", block_diagonal(24, in_b)},
      {"blocks of 24, infinities and NaN right of the diagonal", block_diagonal(24, right)},
      {"one in 16, -0 sprinkled", sparse(16, zeros)},
      {"one in 64, -0, infinities and NaN sprinkled", sparse(64, all)},
  };
  std::uint64_t seed = 20;
  for (const auto& f : families) {
    check_sizes(f.make, f.name, {P - 1, P + 1, 2 * P + 3, 100}, ++seed);
    if (HasFatalFailure()) return;
  }
  check_sizes(negative_zeros_made_by_a_panel, "-0 made by a panel", {160}, ++seed);
  // Two tiles of the default blocking.
  check_sizes(banded(2, zeros), "pentadiagonal, -0 sprinkled", {300}, ++seed);
  check_sizes(banded(1, all), "tridiagonal, -0, infinities and NaN sprinkled", {300}, ++seed);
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

}  // namespace gauss
