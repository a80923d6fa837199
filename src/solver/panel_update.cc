#include "solver/panel_update.h"

#include <algorithm>
#include <cmath>

#include "arith/extended.h"
#include "solver/update_kernel.h"

namespace solver {

namespace {

// The panel's columns before the split that exist.
std::int64_t split_columns(const store::System& system, const Panel& panel) {
  return std::min(panel.split, system.n());
}

// Pivot p of the panel into the widened panel, columns [from, to).
bool widen(const float* row, double* widened, std::int64_t from, std::int64_t to) {
  bool finite = true;
  for (std::int64_t j = from; j < to; ++j) {
    widened[j] = row[j];
    finite &= std::isfinite(row[j]);
  }
  return finite;
}

// One elimination step in the columns before the split: equation i takes
// pivot k in columns [k, columns) and in b. Returns the multiplier.
float take_pivot(store::System& system, std::int64_t i, std::int64_t k, std::int64_t columns) {
  float* const row = system.a(i);
  const float* const pivot_row = system.a(k);
  const float M = arith::ext_div(row[k], pivot_row[k]);
  update_row(row, pivot_row, M, k, columns);
  float* const b = system.b();
  b[i] = arith::ext_sub_mul(b[i], b[k], M);
  return M;
}

}  // namespace

int factor_panel(store::System& system, const Panel& panel) {
  const std::int64_t k0 = panel.first;
  const std::int64_t last = std::min<std::int64_t>(k0 + panel.size, system.n());
  const std::int64_t columns = split_columns(system, panel);
  int count = 0;
  for (std::int64_t k = k0; k < last; ++k, ++count) {
    if (system.a(k)[k] == 0.0f) break;
    for (std::int64_t i = k + 1; i < last; ++i) {
      panel.multipliers[i * panel.size + count] = take_pivot(system, i, k, columns);
    }
  }
  return count;
}

bool update_panel_columns(store::System& system, const Panel& panel, BlockKernel kernel,
                          std::int64_t from, std::int64_t to) {
  const std::int64_t k0 = panel.first;
  const std::int64_t last = std::min<std::int64_t>(k0 + panel.size, system.n());
  bool finite = true;
  for (std::int64_t i = k0; i < last; ++i) {
    const int p = static_cast<int>(i - k0);
    const int pivots = std::min(p, panel.count);
    if (pivots > 0) {
      const RowGroup group{{system.a(i)}, {panel.multipliers + i * panel.size}, 1};
      kernel(group, PanelRows{panel.widened, panel.stride, pivots, finite, system.n()}, from, to);
    }
    if (p < panel.count) finite &= widen(system.a(i), panel.widened + p * panel.stride, from, to);
  }
  return finite;
}

void form_multipliers(store::System& system, const Panel& panel, std::int64_t first_row,
                      std::int64_t last_row) {
  const std::int64_t columns = split_columns(system, panel);
  for (std::int64_t i = first_row; i < last_row; ++i) {
    for (int p = 0; p < panel.count; ++p) {
      panel.multipliers[i * panel.size + p] = take_pivot(system, i, panel.first + p, columns);
    }
  }
}

void update_trailing(store::System& system, const Panel& panel, BlockKernel kernel,
                     std::int64_t first_row, std::int64_t last_row, std::int64_t tile_columns,
                     const bool* finite) {
  std::int64_t t = 0;
  for (std::int64_t from = panel.split; from < panel.end; from += tile_columns, ++t) {
    const std::int64_t to = std::min(from + tile_columns, panel.end);
    const PanelRows rows{panel.widened, panel.stride, panel.count, finite[t], system.n()};
    for (std::int64_t i = first_row; i < last_row; i += kGroupRows) {
      RowGroup group{};
      group.count = static_cast<int>(std::min<std::int64_t>(kGroupRows, last_row - i));
      for (int r = 0; r < group.count; ++r) {
        group.rows[r] = system.a(i + r);
        group.multipliers[r] = panel.multipliers + (i + r) * panel.size;
      }
      kernel(group, rows, from, to);
    }
  }
}

}  // namespace solver
