/*
 * Walks the pivots in order, applying one multiplier per lower equation to its row and its right
 * side.
 */
#include "solver/reference_elimination.h"

#include <cstdint>

#include "arith/extended.h"
#include "solver/update_kernel.h"

namespace gauss::solver {

bool eliminate_reference(store::System& system) {
  const std::int64_t n = system.n();
  float* const b = system.b();
  for (std::int64_t k = 0; k < n; ++k) {
    const float* const pivot_row = system.a(k);
    const float pivot = pivot_row[k];
    // A pivot of -0.0 stops here too; a NaN compares unequal and goes on.
    if (pivot == 0.0f) return false;
    for (std::int64_t i = k + 1; i < n; ++i) {
      float* const row = system.a(i);
      const float M = arith::ext_div(row[k], pivot);
      update_row(row, pivot_row, M, k, n);
      b[i] = arith::ext_sub_mul(b[i], b[k], M);
    }
  }
  return true;
}

}  // namespace gauss::solver
