#include "solver/back_substitution.h"
#include "solver/elimination.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/progress.h"
#include "platform/thread_pool.h"
#include "solver/row_exchange.h"
#include "support/solver_settings.h"
#include "support/store_fixture.h"

namespace gauss {

namespace {

using testing_support::bits;
using testing_support::Rows;
using Vec = std::vector<float>;

// Eliminates s with every kernel at every thread count, which must all give
// the same stop and the same bits; s is left as they leave it.
bool eliminate(store::System& s) {
  const std::vector<testing_support::SolverSetting> settings = testing_support::solver_settings();
  store::System first = testing_support::copied(s);
  platform::ThreadPool one(settings[0].threads);
  const bool ok = solver::eliminate(first, one, settings[0].kernel.kernel);
  for (const testing_support::SolverSetting& setting : settings) {
    store::System got = testing_support::copied(s);
    platform::ThreadPool pool(setting.threads);
    EXPECT_EQ(solver::eliminate(got, pool, setting.kernel.kernel), ok) << setting.label();
    EXPECT_EQ(testing_support::matrix(got), testing_support::matrix(first)) << setting.label();
    EXPECT_EQ(testing_support::rhs(got), testing_support::rhs(first)) << setting.label();
  }
  s = std::move(first);
  return ok;
}

TEST(Solver, EliminatesAndSubstitutes) {
  store::System s = testing_support::load("2 1 3\n1 -1 0\n");
  ASSERT_TRUE(eliminate(s));
  EXPECT_EQ(testing_support::matrix(s), (Rows{{2, 1}, {0, -1.5f}}));
  EXPECT_EQ(testing_support::rhs(s), (Vec{3, -1.5f}));
  solver::back_substitute(s);
  EXPECT_EQ(testing_support::solution(s), (Vec{1, 1}));
}

TEST(Solver, ResidueUnderTheDiagonalIsKept) {
  store::System s = testing_support::load("3 1 4\n1 2 3\n");
  ASSERT_TRUE(eliminate(s));
  // M is 1/3 rounded up to 0x3EAAAAAB, so 1 - 3*M = -2^-25, not zero.
  EXPECT_EQ(bits(s.a(1)[0]), 0xB3000000u);
  // 2 - M and 3 - 4*M: both the single nearest 5/3.
  EXPECT_EQ(bits(s.a(1)[1]), 0x3FD55555u);
  EXPECT_EQ(bits(s.b()[1]), 0x3FD55555u);
  solver::back_substitute(s);
  EXPECT_EQ(testing_support::solution(s), (Vec{1, 1}));
}

TEST(Solver, StopsOnEveryZeroPivot) {
  const testing_support::SystemCase cases[] = {
      {"second pivot becomes zero", "1 1 2\n1 1 3\n", {{1, 1}, {0, 0}}, {2, 1}},
      {"the only pivot is zero", "0 5\n", {{0}}, {5}},
      {"column of zeros", "0 1 1\n0 2 2\n", {{0, 1}, {0, 2}}, {1, 2}},
      {"last pivot, nothing below it", "1 0 1\n0 -0 2\n", {{1, 0}, {0, -0.0f}}, {1, 2}},
  };
  for (const testing_support::SystemCase& c : cases) {
    store::System s = testing_support::load(c.text);
    solver::exchange_rows(s);
    EXPECT_FALSE(eliminate(s)) << c.name;
    EXPECT_EQ(testing_support::matrix(s), c.a) << c.name;
    EXPECT_EQ(testing_support::rhs(s), c.b) << c.name;
  }
}

TEST(Solver, SolvesAfterTheExchangePass) {
  const std::pair<std::string, Vec> cases[] = {
      {"2 6\n", {3}},
      {"0 2 1 7\n1 1 1 6\n2 1 0 4\n", {1, 2, 3}},
      {"0 1 1\n1 0 2\n", {2, 1}},
      {"", {}},
  };
  for (const auto& [text, x] : cases) {
    store::System s = testing_support::load(text);
    solver::exchange_rows(s);
    ASSERT_TRUE(eliminate(s)) << text;
    solver::back_substitute(s);
    EXPECT_EQ(testing_support::solution(s), x) << text;
  }
}

// A diagonally dominant system of n equations.
store::System dominant(std::int64_t n) {
  store::System s = testing_support::allocated(n);
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = i == j ? 300.0f : 1.0f / float(1 + i + j);
    s.b()[i] = 1.0f;
  }
  return s;
}

// A kernel that fails at its call number `fail_at`, after passing the
// calls before to the scalar one.
std::atomic<int> kernel_calls{0};
int fail_at = 0;
void failing_kernel(const solver::RowGroup& group, const solver::PanelRows& panel,
                    std::int64_t from, std::int64_t to) {
  if (kernel_calls.fetch_add(1) + 1 == fail_at) throw std::runtime_error("kernel failed");
  solver::update_block_scalar(group, panel, from, to);
}
constexpr solver::BlockKernel kFailing{failing_kernel, nullptr};

// A part that fails, early, midway or late, ends the elimination with its
// exception at every thread count: the parts waiting for its work give
// up instead of waiting for ever.
TEST(Solver, AFailingPartEndsTheElimination) {
  constexpr std::int64_t n = 150;
  store::System s = dominant(n);
  const solver::Blocking small{16, 16};
  kernel_calls = 0;
  fail_at = 0;
  {
    store::System all = testing_support::copied(s);
    platform::ThreadPool one(1);
    ASSERT_TRUE(solver::eliminate(all, one, kFailing, nullptr, small));
  }
  const int calls = kernel_calls.load();
  ASSERT_GT(calls, 100);
  for (const int threads : testing_support::tested_thread_counts()) {
    platform::ThreadPool pool(threads);
    for (const int at : {1, calls / 2, calls - 1}) {
      store::System got = testing_support::copied(s);
      kernel_calls = 0;
      fail_at = at;
      EXPECT_THROW(solver::eliminate(got, pool, kFailing, nullptr, small), std::runtime_error)
          << threads << " threads, failing at call " << at;
      // The pool takes a job after it.
      fail_at = 0;
      store::System again = testing_support::copied(s);
      EXPECT_TRUE(solver::eliminate(again, pool, kFailing, nullptr, small));
    }
  }
}

// A progress line that shows every report, and what it showed.
struct Shown final : ByteSink {
  std::string text;
  void write(const char* data, std::size_t n) override { text.append(data, n); }
};

// The percentages a line over a phase of 100 showed: the pivots done.
std::vector<int> percents(const std::string& text) {
  std::vector<int> got;
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    std::size_t from = at;
    while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9') --from;
    got.push_back(std::stoi(text.substr(from, at - from)));
  }
  return got;
}

// One report per panel, rising: the pivots every equation has taken, up
// to N, or up to the zero pivot in the panel that holds it.
TEST(Solver, ProgressTellsThePivotsDoneAfterEachPanel) {
  constexpr std::int64_t n = 100;
  const store::System s = dominant(n);
  store::System stopping = testing_support::copied(s);
  for (std::int64_t j = 0; j < n; ++j) stopping.a(40)[j] = stopping.a(39)[j];
  const solver::Blocking small{16, 16};
  const struct {
    const store::System& system;
    std::vector<int> want;
  } cases[] = {{s, {16, 32, 48, 64, 80, 96, 100}}, {stopping, {16, 32, 40}}};
  for (const auto& c : cases) {
    for (const testing_support::SolverSetting& setting : testing_support::solver_settings()) {
      auto line = std::make_unique<Shown>();
      const Shown& shown = *line;
      double now = 0;
      // Every call a second on: past the delay and the interval each time.
      platform::Progress progress(std::move(line), [&now] { return now += 1; });
      progress.begin("eliminating", n);
      store::System got = testing_support::copied(c.system);
      platform::ThreadPool pool(setting.threads);
      solver::eliminate(got, pool, setting.kernel.kernel, &progress, small);
      EXPECT_EQ(percents(shown.text), c.want) << setting.label();
    }
  }
}

}  // namespace

}  // namespace gauss
