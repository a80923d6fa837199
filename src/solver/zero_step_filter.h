// The filter between the schedule and the middle layer: which equations
// below a panel take its steps at all, and where the middle layer may pass
// over steps that leave an equation's entries as they are (zero_steps.h).
// Every decision to skip a zero step is made here; the middle layer
// (panel_update.h) does the steps that remain.
#ifndef GAUSS_SOLVER_ZERO_STEP_FILTER_H_
#define GAUSS_SOLVER_ZERO_STEP_FILTER_H_

#include <cstdint>
#include <functional>

#include "solver/panel_update.h"
#include "solver/zero_steps.h"
#include "store/system.h"

namespace gauss::solver {

// Equations [first_row, last_row) below the panel: makes their facts
// ready for the panel and puts those that take its steps before the split
// in rows, in order; returns how many. An equation passed over has +0 in
// every column before the split, where every pivot equation is finite,
// and a b that keeps its bits: every multiplier is then +0 over its
// pivot, a zero, and every step subtracts zeros. Its multipliers are left
// unrecorded, for update_trailing to record should a tile need them.
// Precondition: factor_panel has run.
std::int64_t head_takers(const store::System& system, const Panel& panel, std::int64_t first_row,
                         std::int64_t last_row, std::int64_t* rows);

// Whether a step with multiplier M of an equation below the panel leaves
// its columns [k, columns) as they are: M is a zero, the pivot equations
// are finite there and the entries keep their bits.
bool step_leaves_row(const store::System& system, const Panel& panel, RowFacts& facts,
                     const float* row, float M, std::int64_t k, std::int64_t columns);

// Whether the steps of an equation whose multipliers are as facts says
// leave a tile's entries as they are, where they keep their bits: every
// product of the tile is then a zero.
inline bool only_zeros_subtracted(const RowFacts& facts, const TileFacts& tile) {
  return (tile.zero && facts.finite_multipliers) || (tile.finite && facts.zero_multipliers);
}

// Whether a panel's own equation, with those facts, keeps columns [from,
// to) of row as they are through the steps of a tile that holds `tile`.
bool tile_leaves_own_row(const RowFacts& facts, const TileFacts& tile, const float* row,
                         std::int64_t from, std::int64_t to);

// Whether an equation below the panel keeps columns [from, to) of row, in
// the head or in a tile, as they are through the steps whose multipliers
// are as `multipliers` says, the pivot equations there holding `tile`.
// Where it does not, its facts are told the columns are written.
bool leaves_row(const store::System& system, const Panel& panel, const RowFacts& multipliers,
                const TileFacts& tile, RowFacts& facts, const float* row, std::int64_t from,
                std::int64_t to);

// Equations [first_row, last_row) below the panel, from the split on: puts
// those that take some step there in taking, in order, and returns how
// many. Passed over are those whose multipliers are all zero, where every
// tile is finite and their entries keep their bits; where any equation has
// only zero multipliers, this waits for every tile (ready(t)) to know. An
// equation marked every_tile may skip none, and its facts are brought up
// to date at once; the others ask leaves_row tile by tile. Precondition:
// form_multipliers has run for these equations.
std::int64_t trailing_takers(const store::System& system, const Panel& panel,
                             std::int64_t first_row, std::int64_t last_row,
                             std::int64_t tile_columns, const TileFacts* tiles,
                             const std::function<void(std::int64_t)>& ready, TrailingRow* taking);

// Equations [first_row, last_row) below the panel through the panel's
// steps, those the filter passes over left out: head_takers and
// form_multipliers before the split, trailing_takers and update_trailing
// from it on, ready and tiles as update_trailing takes them. rows and
// taking have room for an entry per equation of the range, so that no call
// allocates. Precondition: factor_panel has run.
void update_below(store::System& system, const Panel& panel, BlockKernel kernel,
                  std::int64_t first_row, std::int64_t last_row, std::int64_t tile_columns,
                  const TileFacts* tiles, const std::function<void(std::int64_t)>& ready,
                  std::int64_t* rows, TrailingRow* taking);

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_ZERO_STEP_FILTER_H_
