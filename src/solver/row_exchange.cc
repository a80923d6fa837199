/*
 * Passes down the diagonal once, swapping whole equations, right side included.
 */
#include "solver/row_exchange.h"

#include <cstdint>
#include <utility>

namespace gauss::solver {

void exchange_rows(store::System& system) {
  const std::int64_t n = system.n();
  float* const b = system.b();
  for (std::int64_t i = 0; i < n; ++i) {
    float* const row_i = system.a(i);
    // -0.0 counts as zero; a NaN does not.
    if (row_i[i] != 0.0f) continue;
    for (std::int64_t j = 0; j < n; ++j) {
      float* const row_j = system.a(j);
      // Requiring row_i[j] nonzero gives equation j a nonzero diagonal after the swap, so no
      // earlier position is spoiled.
      if (j == i || row_j[i] == 0.0f || row_i[j] == 0.0f) continue;
      for (std::int64_t k = 0; k < n; ++k) std::swap(row_i[k], row_j[k]);
      std::swap(b[i], b[j]);
      break;
    }
  }
}

}  // namespace gauss::solver
