/*
 * Sorts the equations below a panel into those that need its steps and those whose bits the steps
 * cannot change. update_below sets the order: head_takers resets each equation's flags and lists
 * the rows for form_multipliers, and trailing_takers then reads those flags to fill taking for
 * update_trailing. They share panel.facts, which must hear of writes to a scanned row, or a
 * changed entry could pass as one that keeps its bits.
 */
#include "solver/zero_step_filter.h"

#include <algorithm>

namespace gauss::solver {

std::int64_t head_takers(const store::System& system, const Panel& panel, std::int64_t first_row,
                         std::int64_t last_row, std::int64_t* rows) {
  const std::int64_t n = system.n();
  const std::int64_t columns = std::min(panel.split, n);
  const bool pivots_finite = panel.split_finite && panel.b_finite;
  std::int64_t count = 0;
  for (std::int64_t i = first_row; i < last_row; ++i) {
    RowFacts& facts = panel.facts[i];
    // Both start true, which already holds for an equation passed over here, since its multipliers
    // are all zeros.
    facts.zero_multipliers = facts.finite_multipliers = true;
    // b lies outside the scanned columns, so it is tested by itself. The scan runs to n, past the
    // columns asked about, because later questions reach that far.
    facts.multipliers_unrecorded =
        pivots_finite && keeps_its_bits(system.b()[i]) &&
        facts.positive_zeros(system.a(i), panel.first, columns, panel.first, n);
    if (!facts.multipliers_unrecorded) rows[count++] = i;
  }
  return count;
}

bool step_leaves_row(const store::System& system, const Panel& panel, RowFacts& facts,
                     const float* row, float M, std::int64_t k, std::int64_t columns) {
  // The comparison also accepts -0, and the row is looked at only once M is a zero.
  return M == 0.0f && panel.split_finite &&
         facts.keep_their_bits(row, k, columns, panel.first, system.n());
}

bool tile_leaves_own_row(const RowFacts& facts, const TileFacts& tile, const float* row,
                         std::int64_t from, std::int64_t to) {
  return only_zeros_subtracted(facts, tile) && all_keep_their_bits(row, from, to);
}

bool leaves_row(const store::System& system, const Panel& panel, const RowFacts& multipliers,
                const TileFacts& tile, RowFacts& facts, const float* row, std::int64_t from,
                std::int64_t to) {
  if (only_zeros_subtracted(multipliers, tile) &&
      facts.keep_their_bits(row, from, to, panel.first, system.n())) {
    return true;
  }
  facts.written(from, to);
  return false;
}

std::int64_t trailing_takers(const store::System& system, const Panel& panel,
                             std::int64_t first_row, std::int64_t last_row,
                             std::int64_t tile_columns, const TileFacts* tiles,
                             const std::function<void(std::int64_t)>& ready, TrailingRow* taking) {
  const std::int64_t n = system.n();
  bool any_zero_multipliers = false;
  for (std::int64_t i = first_row; i < last_row; ++i) {
    any_zero_multipliers |= panel.facts[i].zero_multipliers;
  }
  // Rounds up: 250 columns in tiles of 64 make 4 tiles, the last 58 wide.
  const std::int64_t tile_count = (panel.end - panel.split + tile_columns - 1) / tile_columns;
  bool all_finite = true, any_zero = false;
  if (any_zero_multipliers) {
    for (std::int64_t t = 0; t < tile_count; ++t) {
      ready(t);
      all_finite &= tiles[t].finite;
      any_zero |= tiles[t].zero;
    }
  } else {
    // No equation is passed over at once, and each is told of each tile as
    // it comes: a dense system's parts wait for no tile but the next.
    any_zero = true;
  }
  std::int64_t takers = 0;
  for (std::int64_t i = first_row; i < last_row; ++i) {
    RowFacts& facts = panel.facts[i];
    if (any_zero_multipliers && facts.zero_multipliers && all_finite &&
        facts.keep_their_bits(system.a(i), panel.split, panel.end, panel.first, n)) {
      continue;
    }
    // Multipliers {0, 2} are finite but not all zero, so only a tile of zeros can be skipped: with
    // none, the equation takes every tile. All-zero multipliers never qualify, as a finite tile
    // may still be skipped.
    const bool every_tile = !facts.zero_multipliers && !(any_zero && facts.finite_multipliers);
    if (every_tile) facts.written(panel.split, panel.end);
    taking[takers++] = {i, every_tile};
  }
  return takers;
}

void update_below(store::System& system, const Panel& panel, BlockKernel kernel,
                  std::int64_t first_row, std::int64_t last_row, std::int64_t tile_columns,
                  const TileFacts* tiles, const std::function<void(std::int64_t)>& ready,
                  std::int64_t* rows, TrailingRow* taking) {
  // head_takers is evaluated as an argument, so rows is filled before form_multipliers starts.
  form_multipliers(system, panel, kernel, rows,
                   head_takers(system, panel, first_row, last_row, rows));
  const std::int64_t count =
      trailing_takers(system, panel, first_row, last_row, tile_columns, tiles, ready, taking);
  update_trailing(system, panel, kernel, taking, count, tile_columns, tiles, ready);
}

}  // namespace gauss::solver
