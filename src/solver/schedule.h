// The top floor of blocked elimination: who waits for what, and when a
// part of the work may start. It knows panels, tiles and rows, never the
// entries: the work itself is the middle layer's (panel_update.h), handed
// to it through PanelWork.
//
// Each panel of pivots is cut into parts: its factoring, then a tile of
// columns of its own equations per part, then a range of the equations
// below it per part. All panels' parts are one job, taken in this order,
// so that a panel's parts start while the last parts of the one before
// still run. A part waits only for what it reads:
//  - panel p's factoring for the factoring of panel p - 1, for its own
//    equations to have taken panel p - 1, and for every part of panel
//    p - 2 to be done (the work keeps what a panel's parts share for two
//    panels at a time);
//  - a tile, and a range of equations, for their panel's factoring;
//  - a range of equations for those equations to have taken the panel
//    before, and, column by column, for the tiles of its own panel.
// Each waits only for parts taken before it, so the job always ends.
#ifndef GAUSS_SOLVER_SCHEDULE_H_
#define GAUSS_SOLVER_SCHEDULE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/thread_pool.h"

namespace gauss::solver {

// The work of the parts, as the schedule asks for it. Each call may run at
// once with others on other threads, but never with one it waits for.
class PanelWork {
 public:
  // Panel p's pivots among its own equations; returns how many were
  // applied, fewer than the panel holds where a zero pivot stops it.
  virtual int factor(std::int64_t p) = 0;
  // Tile t of panel p's own equations, the columns after its pivots.
  virtual void tile(std::int64_t p, std::int64_t t) = 0;
  // Equations [first, last) below panel p; ready(t) returns once tile t of
  // the panel is done (or throws, where the job is given up).
  virtual void rows(std::int64_t p, std::int64_t first, std::int64_t last,
                    const std::function<void(std::int64_t)>& ready) = 0;

 protected:
  ~PanelWork() = default;
};

// What the schedule cuts: n equations in panels of panel_pivots, columns
// up to `columns` in tiles of tile_columns after each panel's pivots,
// equations handed out in whole groups of group_rows.
struct ScheduleShape {
  std::int64_t n;
  int panel_pivots;
  std::int64_t columns;
  std::int64_t tile_columns;
  std::int64_t group_rows;
};

class Schedule {
 public:
  // Makes every counter the job needs, for a pool of `threads`, before any
  // part starts. Precondition: every size of shape is positive but n,
  // which may be 0.
  Schedule(const ScheduleShape& shape, int threads);

  // Runs every part of every panel on pool. After each panel, with the ones
  // before it, has been applied to every equation below it, report (if
  // set) is told the pivots applied so far, once per panel, rising: N at
  // the end, or the pivots before the first zero pivot, in the panel that
  // holds it, where one stops the work. Returns whether every pivot was
  // applied. What a part or report throws reaches the caller once every
  // thread has left the job; the parts waiting for it give up. Runs once.
  bool run(platform::ThreadPool& pool, PanelWork& work,
           const std::function<void(std::int64_t)>& report);

  // What a part of the job is.
  enum class Kind { kFactor, kTile, kRows };
  struct Part {
    Kind kind;
    std::int64_t panel;
    std::int64_t tile;         // kTile: its tile
    std::int64_t first, last;  // kRows: its equations
  };
  std::int64_t parts() const { return parts_; }
  // Part k of the job, as run hands it out.
  Part part(std::int64_t k) const;

 private:
  struct Cut {
    std::int64_t first_part;  // the factoring's part; the tiles' follow it
    std::int64_t tiles;
    std::int64_t part_rows;
    std::int64_t row_parts;
    std::int64_t parts() const { return 1 + tiles + row_parts; }
  };

  void take(const Part& part, PanelWork& work);
  void factor(std::int64_t p, PanelWork& work);
  template <typename Done>
  void wait(Done done) const;
  void rows_through(std::int64_t first, std::int64_t last, std::int64_t p) const;
  void complete(std::int64_t p, const std::function<void(std::int64_t)>& report);

  ScheduleShape shape_;
  std::int64_t panel_count_;
  std::int64_t parts_ = 0;
  std::vector<Cut> cuts_;
  // Pivots applied by each panel's factoring.
  std::vector<int> applied_;
  // Tile t of panel number p is done once tile_done_[t] reaches p + 1.
  std::unique_ptr<std::atomic<std::int64_t>[]> tile_done_;
  // The panels whose steps the equations of group g have taken.
  std::unique_ptr<std::atomic<std::int64_t>[]> group_done_;
  // Parts of panel p not finished yet.
  std::unique_ptr<std::atomic<std::int64_t>[]> parts_left_;
  // The panels factored so far; the first panel not completed (its first
  // zero pivot), panel_count_ where none was found.
  std::atomic<std::int64_t> factored_{0};
  std::atomic<std::int64_t> stopped_;
  std::atomic<bool> failed_{false};
  // Panels completed, reported in order.
  std::mutex reporting_;
  std::vector<char> completed_;
  std::int64_t reported_ = 0;
};

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_SCHEDULE_H_
