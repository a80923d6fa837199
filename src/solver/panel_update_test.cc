// The middle layer on its own: one panel, or two in turn, applied by
// factor_panel, update_panel_columns over every tile, and the filter's
// equations through form_multipliers and update_trailing in two ranges,
// against the plain loop taking the same pivots, bit for bit in every
// entry (padding included) and b, with every kernel.
#include "solver/panel_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "solver/update_kernel.h"
#include "solver/zero_step_filter.h"
#include "support/random_singles.h"
#include "support/store_fixture.h"

namespace gauss {

namespace {

using testing_support::bits;

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// The plain loop over pivots [k0, k0 + size), stopping at a zero pivot;
// returns the pivots taken.
int plain_steps(store::System& s, std::int64_t k0, int size) {
  const std::int64_t n = s.n();
  int count = 0;
  for (std::int64_t k = k0; k < std::min<std::int64_t>(k0 + size, n); ++k, ++count) {
    if (s.a(k)[k] == 0.0f) break;
    for (std::int64_t i = k + 1; i < n; ++i) {
      const float M = arith::ext_div(s.a(i)[k], s.a(k)[k]);
      solver::update_row(s.a(i), s.a(k), M, k, n);
      s.b()[i] = arith::ext_sub_mul(s.b()[i], s.b()[k], M);
    }
  }
  return count;
}

// What the middle layer works in, for panels of `size` over a system of n
// equations, the equations' facts kept from one panel to the next.
class Room {
 public:
  Room(const store::System& s, int size, std::int64_t tile_columns)
      : tile_columns_(tile_columns),
        end_(ceil_div(s.n(), 16) * 16),
        room_(s.stride(), size, end_, tile_columns),
        multipliers_(static_cast<std::size_t>(s.n() * size)),
        facts_(static_cast<std::size_t>(s.n())),
        takers_(static_cast<std::size_t>(s.n())),
        trailing_(static_cast<std::size_t>(s.n())) {}

  // Panel p through the middle layer; returns its pivots applied.
  int apply(store::System& s, std::int64_t p, solver::BlockKernel kernel) {
    const std::int64_t n = s.n();
    solver::Panel panel = room_.panel(p, multipliers_.data(), facts_.data());
    solver::TileFacts* const tiles = room_.tiles();
    solver::factor_panel(s, panel);
    if (panel.count == 0) return 0;
    std::int64_t t = 0;
    for (std::int64_t from = panel.split; from < end_; from += tile_columns_, ++t) {
      tiles[t] = solver::update_panel_columns(
          s, panel, kernel, from, std::min(from + tile_columns_, end_));
    }
    // The equations below in two ranges of whole groups, as two parts.
    const std::int64_t first = std::min(panel.split, n);
    const std::int64_t middle = std::min(n, first + ceil_div(n - first, 8) * 4);
    for (const auto& [from, to] : {std::pair{first, middle}, std::pair{middle, n}}) {
      solver::update_below(s, panel, kernel, from, to, tile_columns_, tiles,
                           [](std::int64_t) {}, takers_.data() + from, trailing_.data() + from);
    }
    return panel.count;
  }

 private:
  const std::int64_t tile_columns_;
  const std::int64_t end_;
  solver::PanelRoom room_;
  std::vector<double> multipliers_;
  std::vector<solver::RowFacts> facts_;
  std::vector<std::int64_t> takers_;
  std::vector<solver::TrailingRow> trailing_;
};

void expect_same(const store::System& want, const store::System& got, const std::string& what) {
  for (std::int64_t i = 0; i < want.n(); ++i) {
    for (std::int64_t j = 0; j < want.stride(); ++j) {
      ASSERT_EQ(bits(got.a(i)[j]), bits(want.a(i)[j])) << what << ", a[" << i << "][" << j << "]";
    }
    ASSERT_EQ(bits(got.b()[i]), bits(want.b()[i])) << what << ", b[" << i << "]";
  }
}

using Fill = void (*)(store::System&, testing_support::RandomSingles&);

void dominant(store::System& s, testing_support::RandomSingles& rnd) {
  for (std::int64_t i = 0; i < s.n(); ++i) {
    for (std::int64_t j = 0; j < s.n(); ++j) s.a(i)[j] = rnd.ordinary();
    s.a(i)[i] = 1e4f * static_cast<float>(s.n()) + rnd.ordinary();
    s.b()[i] = rnd.ordinary();
  }
}

// Pivot 5 of the first panel comes out exactly zero.
void zero_pivot(store::System& s, testing_support::RandomSingles& rnd) {
  dominant(s, rnd);
  std::memcpy(s.a(5), s.a(4), static_cast<std::size_t>(s.n()) * sizeof(float));
}

// A band of 3 with -0 and infinities here and there: the filter passes
// over most equations and steps, and must not pass over these.
void sparse(store::System& s, testing_support::RandomSingles& rnd) {
  const std::int64_t n = s.n();
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = std::abs(i - j) <= 3 ? rnd.ordinary() : 0.0f;
    s.a(i)[i] = (i % 3 == 0 ? -1e4f : 1e4f) * static_cast<float>(n);
    s.b()[i] = rnd.engine()() % 4 == 0 ? 0.0f : rnd.ordinary();
  }
  for (std::int64_t k = 0; k < n; k += 7) s.a(n - 1 - k)[(k * 13) % n] = -0.0f;
  s.a(n / 2)[n - 2] = std::numeric_limits<float>::infinity();
}

// Anything: zeros, subnormals, huge values, infinities and NaNs.
void anything(store::System& s, testing_support::RandomSingles& rnd) {
  for (std::int64_t i = 0; i < s.n(); ++i) {
    for (std::int64_t j = 0; j < s.n(); ++j) s.a(i)[j] = rnd.next(true);
    s.b()[i] = rnd.next(true);
  }
}

TEST(PanelUpdate, PanelsMatchThePlainLoop) {
  const struct {
    const char* name;
    Fill fill;
  } systems[] = {
      {"dominant", dominant}, {"zero pivot", zero_pivot}, {"sparse", sparse}, {"anything", anything}};
  const struct {
    std::int64_t n;
    int size;
    std::int64_t tile_columns;
  } shapes[] = {{20, 16, 16}, {40, 32, 16}, {70, 32, 32}, {77, 48, 32}};
  std::uint64_t seed = 0;
  for (const auto& system : systems) {
    for (const auto& shape : shapes) {
      testing_support::RandomSingles rnd(++seed);
      store::System original = testing_support::allocated(shape.n);
      system.fill(original, rnd);
      for (const solver::NamedKernel& k : solver::every_kernel()) {
        const std::string what = std::string(system.name) + ", N = " + std::to_string(shape.n) +
                                 ", panels of " + std::to_string(shape.size) + ", tiles of " +
                                 std::to_string(shape.tile_columns) + ", " + k.name;
        store::System want = testing_support::copied(original);
        store::System got = testing_support::copied(original);
        Room room(got, shape.size, shape.tile_columns);
        for (std::int64_t p = 0; p < 2 && p * shape.size < shape.n; ++p) {
          const int count = plain_steps(want, p * shape.size, shape.size);
          ASSERT_EQ(room.apply(got, p, k.kernel), count) << what << ", panel " << p;
          expect_same(want, got, what + ", panel " + std::to_string(p));
          if (HasFatalFailure() || count < shape.size) break;
        }
      }
    }
  }
}

}  // namespace

}  // namespace gauss
