#include "solver/panel_update.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <span>

#include "arith/extended.h"
#include "solver/update_kernel.h"
#include "solver/zero_step_filter.h"

namespace gauss::solver {

namespace {

// The panel's columns before the split that exist.
std::int64_t split_columns(const store::System& system, const Panel& panel) {
  return std::min(panel.split, system.n());
}

// Pivot p of the panel into the widened panel, columns [from, to), adding
// to what the tile is known to hold.
void widen(const float* row, double* widened, std::int64_t from, std::int64_t to,
           TileFacts& tile) {
  for (std::int64_t j = from; j < to; ++j) {
    widened[j] = row[j];
    tile.finite &= std::isfinite(row[j]);
    tile.zero &= row[j] == 0.0f;
    tile.default_nans &= !arith::other_nan(row[j]);
  }
}

// One elimination step in the columns before the split: equation i takes
// pivot k in columns [k, columns) and in b. Returns the multiplier. Where
// the equation is one below the panel, its facts are kept, and the step's
// columns are left alone where they would stay as they are.
float take_pivot(store::System& system, const Panel& panel, std::int64_t i, std::int64_t k,
                 std::int64_t columns, RowFacts* below) {
  float* const row = system.a(i);
  const float* const pivot_row = system.a(k);
  const float M = arith::ext_div(row[k], pivot_row[k]);
  if (below == nullptr) {
    update_row(row, pivot_row, M, k, columns);
  } else if (!step_leaves_row(system, panel, *below, row, M, k, columns)) {
    update_row(row, pivot_row, M, k, columns);
    below->written(k, columns);
  }
  float* const b = system.b();
  b[i] = arith::ext_sub_mul(b[i], b[k], M);
  return M;
}

// The multipliers of an equation whose entries under the panel's pivots
// are +0: zeros of the pivots' signs, as +0 / pivot is.
void record_zero_multipliers(const store::System& system, const Panel& panel, double* multipliers) {
  for (int p = 0; p < panel.count; ++p) {
    const std::int64_t k = panel.first + p;
    multipliers[p] = std::copysign(0.0, system.a(k)[k]);
  }
}

// Adds M to what a row's facts say of its multipliers.
void note_multiplier(RowFacts& facts, float M) {
  facts.zero_multipliers &= M == 0.0f;
  facts.finite_multipliers &= std::isfinite(M);
}

}  // namespace

void PanelRoom::AlignedDoubles::operator()(double* p) const {
  ::operator delete[](p, std::align_val_t{64});
}

PanelRoom::PanelRoom(std::int64_t stride, int size, std::int64_t end, std::int64_t tile_columns)
    : stride_(stride),
      size_(size),
      end_(end),
      tiles_most_((end + tile_columns - 1) / tile_columns),
      widened_(static_cast<double*>(
          ::operator new[](static_cast<std::size_t>(size * stride + size * size) * sizeof(double),
                           std::align_val_t{64}))),
      tiles_(std::make_unique<TileFacts[]>(
          static_cast<std::size_t>(tiles_most_ + size / kHeadBlock))) {}

Panel PanelRoom::panel(std::int64_t p, double* multipliers, RowFacts* facts) const {
  return Panel{.first = p * size_,
               .size = size_,
               .count = 0,
               .split = (p + 1) * size_,
               .end = end_,
               .multipliers = multipliers,
               .widened = widened_.get(),
               .stride = stride_,
               .facts = facts,
               .split_finite = false,
               .b_finite = false,
               .head_default_nans = false,
               .head = widened_.get() + size_ * stride_,
               .head_tiles = tiles_.get() + tiles_most_};
}

void factor_panel(store::System& system, Panel& panel) {
  const std::int64_t k0 = panel.first;
  const std::int64_t last = std::min<std::int64_t>(k0 + panel.size, system.n());
  const std::int64_t columns = split_columns(system, panel);
  for (std::int64_t i = k0; i < last; ++i) {
    panel.facts[i].zero_multipliers = panel.facts[i].finite_multipliers = true;
  }
  panel.split_finite = panel.b_finite = panel.head_default_nans = true;
  int count = 0;
  for (std::int64_t k = k0; k < last; ++k, ++count) {
    const float* const pivot_row = system.a(k);
    if (pivot_row[k] == 0.0f) break;
    for (std::int64_t j = k; j < columns; ++j) {
      panel.split_finite &= std::isfinite(pivot_row[j]);
      panel.head_default_nans &= !arith::other_nan(pivot_row[j]);
    }
    panel.b_finite &= std::isfinite(system.b()[k]);
    panel.head_default_nans &= !arith::other_nan(system.b()[k]);
    for (std::int64_t i = k + 1; i < last; ++i) {
      const float M = take_pivot(system, panel, i, k, columns, nullptr);
      panel.multipliers[i * panel.size + count] = M;
      note_multiplier(panel.facts[i], M);
    }
  }
  panel.count = count;
  // The pivot equations' columns before the split are final: widened where
  // the blocks of the equations below read them.
  const std::int64_t held = system.n() - k0;
  for (int q = 0; q * kHeadBlock < count; ++q) {
    TileFacts& tile = panel.head_tiles[q];
    tile = {true, true, true};
    const std::int64_t from = (q + 1) * kHeadBlock;
    for (int p = q * kHeadBlock; p < std::min(count, (q + 1) * kHeadBlock); ++p) {
      double* const head = panel.head + p * panel.size;
      widen(system.a(k0 + p) + k0, head, from, std::min<std::int64_t>(panel.size, held), tile);
      for (std::int64_t j = std::max(from, held); j < panel.size; ++j) head[j] = 0.0;
    }
  }
}

TileFacts update_panel_columns(store::System& system, const Panel& panel, BlockKernel kernel,
                               std::int64_t from, std::int64_t to) {
  const std::int64_t k0 = panel.first;
  const std::int64_t last = std::min<std::int64_t>(k0 + panel.size, system.n());
  TileFacts tile{true, true, true};
  for (std::int64_t i = k0; i < last; ++i) {
    const int p = static_cast<int>(i - k0);
    const int pivots = std::min(p, panel.count);
    float* const row = system.a(i);
    // The facts of row i's multipliers cover its pivots here: all of them.
    if (pivots > 0 && !tile_leaves_own_row(panel.facts[i], tile, row, from, to)) {
      const RowGroup group{{row}, {panel.multipliers + i * panel.size}, 1};
      kernel.update(group,
                    PanelRows{.values = panel.widened,
                              .stride = panel.stride,
                              .count = pivots,
                              .finite = tile.finite,
                              .columns = system.n(),
                              .default_nans = tile.default_nans,
                              .singles = system.a(k0),
                              .singles_stride = system.stride()},
                    from, to);
    }
    if (p < panel.count) widen(row, panel.widened + p * panel.stride, from, to, tile);
  }
  return tile;
}

namespace {

// The pivot-by-pivot steps of a whole block of 16 pivots in its 16 columns
// by the head kernel, where there is one and it takes the group.
bool take_head_in_lanes(store::System& system, const Panel& panel, HeadKernel head,
                        const std::int64_t* rows, int count, int first, int last,
                        std::int64_t block_end) {
  const std::int64_t column = panel.first + first;
  if (head == nullptr || last - first != kHeadSteps || block_end - column != kHeadSteps) {
    return false;
  }
  HeadGroup group{};
  for (int r = 0; r < count; ++r) {
    group.rows[r] = system.a(rows[r]) + column;
    group.b[r] = system.b() + rows[r];
    group.multipliers[r] = panel.multipliers + rows[r] * panel.size + first;
  }
  group.count = count;
  return head(group, HeadPivots{system.a(column) + column, system.stride(), system.b() + column,
                                panel.head_default_nans});
}

// Block q of a group of equations below the panel: its pivots one at a
// time in its own columns, then, by the kernel, in the columns after it up
// to the split, where a row's steps there do not all leave it as it is.
void take_head_block(store::System& system, const Panel& panel, BlockKernel kernel,
                     const std::int64_t* rows, int count, int q) {
  const std::int64_t n = system.n();
  const std::int64_t k0 = panel.first;
  const int first = q * kHeadBlock;
  const int last = std::min(panel.count, first + kHeadBlock);
  const std::int64_t block_end = std::min<std::int64_t>(k0 + first + kHeadBlock, n);
  RowFacts block[kGroupRows];
  for (int r = 0; r < count; ++r) block[r].zero_multipliers = block[r].finite_multipliers = true;
  if (take_head_in_lanes(system, panel, kernel.head, rows, count, first, last, block_end)) {
    // Every step ran, none with a zero multiplier: the facts the scalar
    // route leaves.
    for (int r = 0; r < count; ++r) {
      const std::int64_t i = rows[r];
      for (int p = first; p < last; ++p) {
        const auto M = static_cast<float>(panel.multipliers[i * panel.size + p]);
        note_multiplier(panel.facts[i], M);
        note_multiplier(block[r], M);
      }
      panel.facts[i].written(k0 + first, block_end);
    }
  } else {
    // Pivot by pivot across the rows, so that their divisions overlap.
    for (int p = first; p < last; ++p) {
      for (int r = 0; r < count; ++r) {
        const std::int64_t i = rows[r];
        const float M = take_pivot(system, panel, i, k0 + p, block_end, &panel.facts[i]);
        panel.multipliers[i * panel.size + p] = M;
        note_multiplier(panel.facts[i], M);
        note_multiplier(block[r], M);
      }
    }
  }
  RowGroup group{};
  for (int r = 0; r < count; ++r) {
    const std::int64_t i = rows[r];
    RowFacts& facts = panel.facts[i];
    double* const multipliers = panel.multipliers + i * panel.size;
    const std::int64_t from = k0 + first + kHeadBlock;
    const std::int64_t to = std::min<std::int64_t>(panel.split, n);
    if (from >= to) continue;
    float* const row = system.a(i);
    if (leaves_row(system, panel, block[r], panel.head_tiles[q], facts, row, from, to)) continue;
    group.rows[group.count] = row + k0;
    group.multipliers[group.count] = multipliers + first;
    ++group.count;
  }
  if (group.count == 0) return;
  const TileFacts& tile = panel.head_tiles[q];
  kernel.update(group,
                PanelRows{.values = panel.head + first * panel.size,
                          .stride = panel.size,
                          .count = last - first,
                          .finite = tile.finite,
                          .columns = n - k0,
                          .default_nans = tile.default_nans,
                          .singles = system.a(k0 + first) + k0,
                          .singles_stride = system.stride()},
                first + kHeadBlock, std::min<std::int64_t>(panel.size, panel.end - k0));
}

}  // namespace

void form_multipliers(store::System& system, const Panel& panel, BlockKernel kernel,
                      const std::int64_t* rows, std::int64_t count) {
  for (std::int64_t from = 0; from < count; from += kGroupRows) {
    const int group = static_cast<int>(std::min<std::int64_t>(kGroupRows, count - from));
    for (int q = 0; q * kHeadBlock < panel.count; ++q) {
      take_head_block(system, panel, kernel, rows + from, group, q);
    }
  }
}

void update_trailing(store::System& system, const Panel& panel, BlockKernel kernel,
                     const TrailingRow* taking, std::int64_t count, std::int64_t tile_columns,
                     const TileFacts* tiles, const std::function<void(std::int64_t)>& ready) {
  const std::int64_t n = system.n();
  for (const TrailingRow& e : std::span(taking, static_cast<std::size_t>(count))) {
    RowFacts& facts = panel.facts[e.row];
    if (facts.multipliers_unrecorded) {
      record_zero_multipliers(system, panel, panel.multipliers + e.row * panel.size);
      facts.multipliers_unrecorded = false;
    }
  }
  std::int64_t t = 0;
  for (std::int64_t from = panel.split; from < panel.end; from += tile_columns, ++t) {
    ready(t);
    const std::int64_t to = std::min(from + tile_columns, panel.end);
    const PanelRows rows{.values = panel.widened,
                         .stride = panel.stride,
                         .count = panel.count,
                         .finite = tiles[t].finite,
                         .columns = n,
                         .default_nans = tiles[t].default_nans,
                         .singles = system.a(panel.first),
                         .singles_stride = system.stride()};
    RowGroup group{};
    for (const TrailingRow& e : std::span(taking, static_cast<std::size_t>(count))) {
      float* const row = system.a(e.row);
      RowFacts& facts = panel.facts[e.row];
      if (!e.every_tile && leaves_row(system, panel, facts, tiles[t], facts, row, from, to)) {
        continue;
      }
      group.rows[group.count] = row;
      group.multipliers[group.count] = panel.multipliers + e.row * panel.size;
      if (++group.count == kGroupRows) {
        kernel.update(group, rows, from, to);
        group.count = 0;
      }
    }
    if (group.count > 0) kernel.update(group, rows, from, to);
  }
}

}  // namespace gauss::solver
