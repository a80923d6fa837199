#include "solver/elimination.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/room.h"
#include "solver/panel_update.h"
#include "solver/schedule.h"
#include "solver/zero_step_filter.h"

namespace gauss::solver {

namespace {

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// The parts' work, as the schedule asks for it: the filter and the middle
// layer over what the panels share. A panel's room (the widened panel and
// its tiles' facts) is kept for two panels at a time, as the schedule lets
// a panel start only once the one two before is done.
class Elimination final : public PanelWork {
 public:
  Elimination(store::System& system, BlockKernel kernel, Blocking blocking)
      : system_(system),
        kernel_(kernel),
        pivots_(blocking.panel_pivots),
        tile_columns_(blocking.tile_columns),
        end_(ceil_div(system.n(), store::System::kLineEntries) * store::System::kLineEntries),
        rooms_{PanelRoom(system.stride(), pivots_, end_, tile_columns_),
               PanelRoom(system.stride(), pivots_, end_, tile_columns_)} {
    const std::int64_t n = system.n();
    multipliers_.resize(static_cast<std::size_t>(n * pivots_));
    facts_.resize(static_cast<std::size_t>(n));
    takers_.resize(static_cast<std::size_t>(n));
    trailing_.resize(static_cast<std::size_t>(n));
    panels_.resize(static_cast<std::size_t>(ceil_div(n, pivots_)));
  }

  std::int64_t columns() const { return end_; }

  int factor(std::int64_t p) override {
    Panel& panel = panels_[static_cast<std::size_t>(p)];
    panel = rooms_[p % 2].panel(p, multipliers_.data(), facts_.data());
    factor_panel(system_, panel);
    return panel.count;
  }

  void tile(std::int64_t p, std::int64_t t) override {
    const Panel& panel = panels_[static_cast<std::size_t>(p)];
    const std::int64_t from = panel.split + t * tile_columns_;
    rooms_[p % 2].tiles()[t] =
        update_panel_columns(system_, panel, kernel_, from, std::min(from + tile_columns_, end_));
  }

  void rows(std::int64_t p, std::int64_t first, std::int64_t last,
            const std::function<void(std::int64_t)>& ready) override {
    update_below(system_, panels_[static_cast<std::size_t>(p)], kernel_, first, last, tile_columns_,
                 rooms_[p % 2].tiles(), ready, takers_.data() + first, trailing_.data() + first);
  }

 private:
  store::System& system_;
  const BlockKernel kernel_;
  const int pivots_;
  const std::int64_t tile_columns_;
  const std::int64_t end_;  // columns the kernels update end here (N rounded up to 16)
  PanelRoom rooms_[2];
  std::vector<double> multipliers_;
  std::vector<RowFacts> facts_;
  // Room for what the filter hands on, an entry per equation, so that no
  // part allocates.
  std::vector<std::int64_t> takers_;
  std::vector<TrailingRow> trailing_;
  std::vector<Panel> panels_;
};

}  // namespace

bool eliminate(store::System& system, platform::ThreadPool& pool, BlockKernel kernel,
               platform::Progress* progress, Blocking blocking) {
  if (system.n() == 0) return true;
  // Made before any step, so that where memory is short the pool can give
  // its workers' stacks back first.
  struct Job {
    Elimination work;
    Schedule schedule;
  };
  Job job = platform::make_or_stop_workers(pool, [&] {
    Elimination work(system, kernel, blocking);
    const ScheduleShape shape{.n = system.n(),
                              .panel_pivots = blocking.panel_pivots,
                              .columns = work.columns(),
                              .tile_columns = blocking.tile_columns,
                              .group_rows = kGroupRows};
    return Job{std::move(work), Schedule(shape, pool.size())};
  });
  std::function<void(std::int64_t)> report;
  if (progress != nullptr) report = [progress](std::int64_t done) { progress->advance(done); };
  return job.schedule.run(pool, job.work, report);
}

}  // namespace gauss::solver
