/*
 * Swaps rows of the shared a and b in place; a zero diagonal without a partner stays.
 */
#include "solver/diagonal.h"

#include <cstdint>
#include <utility>

#include "store/store.h"

namespace solver {

using store::a;
using store::b;
using store::N;

void diagonal() {
  for (std::int64_t i = 0; i < N; ++i) {
    // -0.0 counts as zero; a NaN does not.
    if (a[i][i] != 0.0f) continue;
    for (std::int64_t j = 0; j < N; ++j) {
      // The swap puts these two on the diagonal, in rows i and j, so neither is left zero there.
      if (j == i || a[j][i] == 0.0f || a[i][j] == 0.0f) continue;
      for (std::int64_t k = 0; k < N; ++k) std::swap(a[i][k], a[j][k]);
      std::swap(b[i], b[j]);
      break;
    }
  }
}

}  // namespace solver
