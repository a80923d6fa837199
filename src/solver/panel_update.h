// The middle layer of blocked elimination: one panel of consecutive pivots
// applied to the equations after it, every entry still taking its updates
// pivot after pivot.
//
// A panel's pivots k0 .. k0 + count - 1 split each equation's columns at
// `split` (k0 plus the panel's size). The columns before it hold every entry a
// multiplier is formed from, and are updated one step at a time, so each
// multiplier M = a[i][k] / a[k][k] sees a[i][k] after the pivots before k;
// the columns from it on take all of the panel's steps at once, by a block
// kernel, in column tiles. Below the panel, the columns before the split
// are cut the same way in blocks of 16: a block's pivots are taken one at
// a time in its own columns, then at once by the kernel in the columns
// after it. Which steps may be passed over, the filter of
// zero_step_filter.h tells.
#ifndef GAUSS_SOLVER_PANEL_UPDATE_H_
#define GAUSS_SOLVER_PANEL_UPDATE_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "solver/block_kernel.h"
#include "solver/head_steps.h"
#include "solver/zero_steps.h"
#include "store/system.h"

namespace gauss::solver {

// A tile of the widened panel, [from, to) of its applied pivots' rows.
struct TileFacts {
  bool finite;        // every entry is finite
  bool zero;          // every entry is +-0
  bool default_nans;  // every NaN among them is the default NaN
};

// Pivots, and columns before the split, per block of them: as many as
// the head kernels take.
constexpr int kHeadBlock = kHeadSteps;

// One panel as the phases after its own factoring see it.
struct Panel {
  std::int64_t first;  // k0
  int size;            // pivots k0 .. k0 + size - 1, fewer where N ends first; a multiple of 16
  int count;           // pivots applied: up to the first zero pivot
  std::int64_t split;  // first column the block kernel updates: k0 + size
  std::int64_t end;    // columns the kernel updates end here (N rounded up to 16)
  // Multipliers: equation i takes pivot k0 + p with multipliers[i * size + p].
  double* multipliers;
  // Pivot rows widened: pivot k0 + p's entry in column j at widened[p * stride + j].
  double* widened;
  std::int64_t stride;
  // What is known of equation i, at facts[i]: for an equation of the panel
  // its multipliers, for one below it those and where it may hold entries
  // that do not keep their bits through a zero step.
  RowFacts* facts;
  // Every pivot equation's entries from its pivot to the split are finite.
  bool split_finite;
  // Every pivot equation's b is finite.
  bool b_finite;
  // Every NaN among the pivot equations' entries from their pivot to the
  // split, and their b, is the default NaN.
  bool head_default_nans;
  // The pivot equations' columns before the split, widened: pivot k0 + p's
  // entry in column k0 + j at head[p * size + j] (+0.0 from N on).
  double* head;
  // What head holds where the kernel reads it: tile q, the rows of block
  // q's pivots in the columns after block q.
  TileFacts* head_tiles;
};

// What one panel's phases keep beyond the system: its widened pivot
// equations, the head after their rows, and what their tiles hold, the
// head's tiles after the others.
class PanelRoom {
 public:
  // For panels of `size` pivots over equations of `stride` entries, the
  // columns the kernels update ending at `end`, in tiles of tile_columns.
  PanelRoom(std::int64_t stride, int size, std::int64_t end, std::int64_t tile_columns);
  // Panel p as factor_panel takes it, over the equations' multipliers
  // (size per equation) and facts.
  Panel panel(std::int64_t p, double* multipliers, RowFacts* facts) const;
  // Tile t's facts at tiles()[t], as update_panel_columns returns them.
  TileFacts* tiles() const { return tiles_.get(); }

 private:
  struct AlignedDoubles {
    void operator()(double* p) const;
  };
  std::int64_t stride_;
  int size_;
  std::int64_t end_;
  std::int64_t tiles_most_;
  std::unique_ptr<double[], AlignedDoubles> widened_;
  std::unique_ptr<TileFacts[]> tiles_;
};

// The panel's equations among themselves, in the columns before the split:
// pivots k0, k0 + 1, ... in turn, each tested first, until the first zero
// pivot or the panel's last equation. Records the multipliers and updates
// b of the panel's equations; sets count, split_finite, b_finite,
// head_default_nans and the facts of the panel's equations.
// Precondition: the panel's equations have taken every pivot before k0.
void factor_panel(store::System& system, Panel& panel);

// The panel's own equations in columns [from, to) from the split on: each
// takes the panel's pivots before it, and the pivot equations are widened
// into the panel as they are finished. Returns what the widened tile
// holds. Column ranges of different calls may run at once.
// Precondition: factor_panel has run; from and to are multiples of 16,
// split <= from < to <= end.
TileFacts update_panel_columns(store::System& system, const Panel& panel, BlockKernel kernel,
                               std::int64_t from, std::int64_t to);

// The equations `rows` below the panel (ascending; those head_takers of
// zero_step_filter.h gives), in the columns before the split: their
// multipliers, recorded with their facts, and their b. A block's
// pivot-by-pivot steps go to the kernel's head steps where it has them
// and they take the block. Precondition: factor_panel has run. Calls on
// different equations may run at once, and at once with
// update_panel_columns.
void form_multipliers(store::System& system, const Panel& panel, BlockKernel kernel,
                      const std::int64_t* rows, std::int64_t count);

// An equation below the panel that takes some step from the split on, and
// whether it may skip no tile.
struct TrailingRow {
  std::int64_t row;
  bool every_tile;
};

// The equations `taking` below the panel (those trailing_takers of
// zero_step_filter.h gives) from the split on: the kernel over the columns
// in tiles of tile_columns, tiles[t] telling what tile t of the widened
// panel holds once ready(t) has returned, which it does when
// update_panel_columns has finished tile t; each tile is taken as soon as
// it is ready. Calls on different equations may run at once.
// Precondition: form_multipliers has run for these equations;
// tile_columns is a multiple of 16; ready may throw, which ends the call.
void update_trailing(store::System& system, const Panel& panel, BlockKernel kernel,
                     const TrailingRow* taking, std::int64_t count, std::int64_t tile_columns,
                     const TileFacts* tiles, const std::function<void(std::int64_t)>& ready);

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_PANEL_UPDATE_H_
