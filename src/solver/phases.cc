/*
 * Solves the store's system in place: eliminate clears the entries below each pivot, and
 * back_substitute then works up the triangle to fill x. The second divides by the diagonal, so it
 * belongs after an eliminate that returned true.
 */
#include "solver/phases.h"

#include <cstdint>

#include "platform/extended.h"
#include "solver/update_kernel.h"
#include "store/store.h"

namespace solver {

using store::a;
using store::b;
using store::N;
using store::x;

bool eliminate() {
  for (std::int64_t k = 0; k < N; ++k) {
    const float pivot = a[k][k];
    if (pivot == 0.0f) return false;
    for (std::int64_t i = k + 1; i < N; ++i) {
      // M has to be taken before update_row, which starts at column k and overwrites a[i][k].
      const float M = platform::ext_div(a[i][k], pivot);
      update_row(a[i], a[k], M, k, N);
      b[i] = platform::ext_sub_mul(b[i], b[k], M);
    }
  }
  return true;
}

void back_substitute() {
  for (std::int64_t i = N - 1; i >= 0; --i) {
    float s = 0.0f;
    for (std::int64_t j = i; j < N; ++j) s = platform::ext_mul_add(a[i][j], x[j], s);
    x[i] = platform::ext_sub_div(b[i], s, a[i][i]);
  }
}

}  // namespace solver
