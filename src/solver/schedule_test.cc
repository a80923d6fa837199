// The schedule with work that only checks, at every call, that what the
// call reads is done: at one, two, three and many threads, on shapes of a
// panel or many, with a zero pivot and with a part that fails. And the
// reports: one per panel, rising, ending at N or at the zero pivot.
#include "solver/schedule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_pool.h"
#include "support/solver_settings.h"

namespace gauss {

namespace {

using solver::Schedule;
using solver::ScheduleShape;

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// Work that records what is done and fails the test where a call comes
// before what it reads. Panel `zero_at`, where set, stops at its pivot
// `zero_pivot`; the call numbered `throw_at` throws.
class CheckingWork final : public solver::PanelWork {
 public:
  CheckingWork(const ScheduleShape& shape, int threads, std::int64_t zero_at, int zero_pivot,
               std::int64_t throw_at = -1)
      : shape_(shape),
        zero_at_(zero_at),
        zero_pivot_(zero_pivot),
        throw_at_(throw_at),
        panels_(ceil_div(shape.n, shape.panel_pivots)),
        tiles_(ceil_div(shape.columns, shape.tile_columns)),
        factored_(static_cast<std::size_t>(panels_)),
        tiles_done_(static_cast<std::size_t>(panels_ * tiles_)),
        taken_(static_cast<std::size_t>(shape.n)),
        row_calls_(static_cast<std::size_t>(panels_)),
        parts_done_(static_cast<std::size_t>(panels_)),
        parts_(static_cast<std::size_t>(panels_)) {
    const Schedule probe(shape, threads);
    for (std::int64_t k = 0; k < probe.parts(); ++k) ++parts_[probe.part(k).panel];
  }

  int factor(std::int64_t p) override {
    call();
    const std::int64_t k0 = p * shape_.panel_pivots;
    const std::int64_t last = std::min(k0 + shape_.panel_pivots, shape_.n);
    check(p == 0 || factored_[p - 1].load() != 0, "factoring before the one before", p);
    for (std::int64_t i = k0; i < last; ++i) {
      check(taken_[i].load() == p, "factoring before its equations took the panel before", p);
    }
    if (p >= 2) {
      check(parts_done_[p - 2].load() == parts_[p - 2],
            "factoring while the panel two before runs", p);
    }
    pause();
    factored_[p].store(1);
    parts_done_[p].fetch_add(1);
    const int all = static_cast<int>(last - k0);
    return p == zero_at_ ? std::min(zero_pivot_, all) : all;
  }

  void tile(std::int64_t p, std::int64_t t) override {
    call();
    check(factored_[p].load() != 0, "a tile before its factoring", p);
    check(zero_at_ < 0 || p <= zero_at_, "a tile after the stop", p);
    pause();
    tiles_done_[p * tiles_ + t].store(1);
    parts_done_[p].fetch_add(1);
  }

  void rows(std::int64_t p, std::int64_t first, std::int64_t last,
            const std::function<void(std::int64_t)>& ready) override {
    call();
    check(factored_[p].load() != 0, "equations before their factoring", p);
    check(zero_at_ < 0 || p <= zero_at_, "equations after the stop", p);
    check(first >= (p + 1) * shape_.panel_pivots && last <= shape_.n && first < last,
          "equations outside those below the panel", p);
    check(first % shape_.group_rows == 0, "a part not of whole groups", p);
    for (std::int64_t i = first; i < last; ++i) {
      check(taken_[i].load() == p, "equations before they took the panel before", p);
    }
    const std::int64_t split = (p + 1) * shape_.panel_pivots;
    for (std::int64_t t = 0; split + t * shape_.tile_columns < shape_.columns; ++t) {
      ready(t);
      check(tiles_done_[p * tiles_ + t].load() != 0, "ready before its tile is done", p);
    }
    // Equations take longest, the last ones of a panel longer still, so
    // that a part of a later panel that does not wait for them would
    // overtake them.
    std::this_thread::sleep_for(std::chrono::microseconds(last == shape_.n ? 200 : 20));
    for (std::int64_t i = first; i < last; ++i) taken_[i].store(p + 1);
    row_calls_[p].fetch_add(last - first);
    parts_done_[p].fetch_add(1);
  }

  std::int64_t equations_taken(std::int64_t p) const { return row_calls_[p].load(); }
  std::string first_fault() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return fault_;
  }

 private:
  void call() {
    if (calls_.fetch_add(1) == throw_at_) throw std::runtime_error("a part failed");
  }
  void check(bool ok, const char* what, std::int64_t p) {
    if (ok) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (fault_.empty()) fault_ = std::string(what) + ", panel " + std::to_string(p);
  }
  // Now and then a part takes longer, so that others overtake it.
  void pause() {
    if ((calls_.load() * 2654435761u >> 7) % 5 == 0) std::this_thread::yield();
  }

  const ScheduleShape shape_;
  const std::int64_t zero_at_;
  const int zero_pivot_;
  const std::int64_t throw_at_;
  const std::int64_t panels_, tiles_;
  std::vector<std::atomic<int>> factored_;
  std::vector<std::atomic<int>> tiles_done_;
  // Panels each equation has taken.
  std::vector<std::atomic<std::int64_t>> taken_;
  std::vector<std::atomic<std::int64_t>> row_calls_;
  std::vector<std::atomic<std::int64_t>> parts_done_;
  // Parts of each panel as the schedule cuts them.
  std::vector<std::int64_t> parts_;
  std::atomic<std::int64_t> calls_{0};
  mutable std::mutex mutex_;
  std::string fault_;
};

ScheduleShape shape_of(std::int64_t n, int pivots, std::int64_t tile_columns) {
  return {.n = n,
          .panel_pivots = pivots,
          .columns = ceil_div(n, 16) * 16,
          .tile_columns = tile_columns,
          .group_rows = 4};
}

struct Outcome {
  bool completed;
  std::vector<std::int64_t> reports;
};

Outcome run(const ScheduleShape& shape, int threads, CheckingWork& work) {
  platform::ThreadPool pool(threads);
  Schedule schedule(shape, threads);
  Outcome r;
  std::mutex m;
  r.completed = schedule.run(pool, work, [&](std::int64_t done) {
    const std::lock_guard<std::mutex> lock(m);
    r.reports.push_back(done);
  });
  return r;
}

// Every panel's own reports: min((p + 1) * pivots, n) for p = 0, 1, ...
// up to `panels`.
std::vector<std::int64_t> panel_ends(const ScheduleShape& shape, std::int64_t panels) {
  std::vector<std::int64_t> ends;
  for (std::int64_t p = 0; p < panels; ++p) {
    ends.push_back(std::min<std::int64_t>((p + 1) * shape.panel_pivots, shape.n));
  }
  return ends;
}

const ScheduleShape kShapes[] = {shape_of(1, 16, 16),   shape_of(5, 16, 16),
                                 shape_of(16, 16, 16),  shape_of(33, 16, 16),
                                 shape_of(100, 16, 16), shape_of(150, 32, 64),
                                 shape_of(301, 48, 32)};

std::string name(const ScheduleShape& s, int threads) {
  return "N = " + std::to_string(s.n) + ", panels of " + std::to_string(s.panel_pivots) +
         ", tiles of " + std::to_string(s.tile_columns) + ", " + std::to_string(threads) +
         " threads";
}

TEST(Schedule, EveryPartWaitsForWhatItReads) {
  for (const ScheduleShape& shape : kShapes) {
    for (const int threads : testing_support::tested_thread_counts()) {
      for (int repeat = 0; repeat < 5; ++repeat) {
        const std::string what = name(shape, threads);
        CheckingWork work(shape, threads, -1, 0);
        const Outcome r = run(shape, threads, work);
        EXPECT_TRUE(r.completed) << what;
        ASSERT_EQ(work.first_fault(), "") << what;
        const std::int64_t panels = ceil_div(shape.n, shape.panel_pivots);
        for (std::int64_t p = 0; p < panels; ++p) {
          // Every equation below the panel, once.
          EXPECT_EQ(work.equations_taken(p),
                    shape.n - std::min<std::int64_t>(shape.n, (p + 1) * shape.panel_pivots))
              << what << ", panel " << p;
        }
        EXPECT_EQ(r.reports, panel_ends(shape, panels)) << what;
      }
    }
  }
}

// A zero pivot at the first, a middle or the last pivot of a panel: the
// panel's equations below still take the pivots before it, no later panel
// starts, and the reports end at the pivots applied.
TEST(Schedule, AZeroPivotStopsAfterItsPanel) {
  for (const ScheduleShape& shape : {shape_of(100, 16, 16), shape_of(301, 48, 32)}) {
    const std::int64_t panels = ceil_div(shape.n, shape.panel_pivots);
    for (const std::int64_t at : {std::int64_t{0}, std::int64_t{1}, panels - 1}) {
      for (const int pivot : {0, 5, shape.panel_pivots - 1}) {
        for (const int threads : testing_support::tested_thread_counts()) {
          const std::string what =
              name(shape, threads) + ", zero pivot " + std::to_string(pivot) + " of panel " +
              std::to_string(at);
          CheckingWork work(shape, threads, at, pivot);
          const Outcome r = run(shape, threads, work);
          const std::int64_t k0 = at * shape.panel_pivots;
          const bool stops = k0 + pivot < shape.n && pivot < shape.panel_pivots;
          EXPECT_EQ(r.completed, !stops) << what;
          ASSERT_EQ(work.first_fault(), "") << what;
          std::vector<std::int64_t> want = panel_ends(shape, stops ? at : panels);
          if (stops) want.push_back(k0 + pivot);
          EXPECT_EQ(r.reports, want) << what;
          if (pivot > 0 && at + 1 < panels) {
            EXPECT_EQ(work.equations_taken(at), shape.n - (at + 1) * shape.panel_pivots) << what;
          }
        }
      }
    }
  }
}

// A part that fails, the first, one midway or the last: the run ends with
// its exception, without waiting for ever, and reports no panel it did
// not finish.
TEST(Schedule, AFailingPartEndsTheRun) {
  const ScheduleShape shape = shape_of(150, 16, 32);
  const std::int64_t parts = Schedule(shape, 1).parts();
  for (const int threads : testing_support::tested_thread_counts()) {
    for (const std::int64_t at : {std::int64_t{0}, parts / 2, parts - 1}) {
      CheckingWork work(shape, threads, -1, 0, at);
      platform::ThreadPool pool(threads);
      Schedule schedule(shape, threads);
      std::atomic<std::int64_t> reported{0};
      EXPECT_THROW(schedule.run(pool, work, [&](std::int64_t done) { reported = done; }),
                   std::runtime_error)
          << threads << " threads, failing at call " << at;
      EXPECT_LT(reported.load(), shape.n) << threads << " threads, failing at call " << at;
      EXPECT_EQ(work.first_fault(), "");
    }
  }
}

// A report that throws, as a run its caller stops does, at the first
// panel or a later one: the run ends with it, without waiting for ever.
TEST(Schedule, AReportThatThrowsEndsTheRun) {
  const ScheduleShape shape = shape_of(150, 16, 32);
  for (const int threads : testing_support::tested_thread_counts()) {
    for (const std::int64_t at : {std::int64_t{16}, std::int64_t{96}}) {
      CheckingWork work(shape, threads, -1, 0);
      platform::ThreadPool pool(threads);
      Schedule schedule(shape, threads);
      EXPECT_THROW(schedule.run(pool, work,
                                [at](std::int64_t done) {
                                  if (done == at) throw std::runtime_error("stopped");
                                }),
                   std::runtime_error)
          << threads << " threads, stopped at " << at;
      EXPECT_EQ(work.first_fault(), "");
    }
  }
}

// The parts a panel is cut into: its factoring, its tiles, then ranges of
// whole groups of the equations below, in order and without gaps.
TEST(Schedule, PartsCoverEachPanel) {
  for (const ScheduleShape& shape : kShapes) {
    for (const int threads : {1, 15}) {
      const Schedule schedule(shape, threads);
      std::int64_t panel = -1, next_row = 0, next_tile = 0;
      for (std::int64_t k = 0; k < schedule.parts(); ++k) {
        const Schedule::Part part = schedule.part(k);
        const std::string what = name(shape, threads) + ", part " + std::to_string(k);
        if (part.kind == Schedule::Kind::kFactor) {
          ASSERT_EQ(part.panel, panel + 1) << what;
          if (panel >= 0) {
            EXPECT_EQ(next_row, shape.n) << what;
          }
          panel = part.panel;
          next_row = std::min<std::int64_t>(shape.n, (panel + 1) * shape.panel_pivots);
          next_tile = 0;
          continue;
        }
        ASSERT_EQ(part.panel, panel) << what;
        if (part.kind == Schedule::Kind::kTile) {
          EXPECT_EQ(part.tile, next_tile++) << what;
        } else {
          EXPECT_EQ(part.first, next_row) << what;
          EXPECT_GT(part.last, part.first) << what;
          next_row = part.last;
        }
      }
      EXPECT_EQ(panel + 1, ceil_div(shape.n, shape.panel_pivots));
      EXPECT_EQ(next_row, shape.n);
    }
  }
}

}  // namespace

}  // namespace gauss
