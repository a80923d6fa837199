/*
 * Solves the whole system through the header's template, which calls left_side for each row.
 */
#include "solver/back_substitution.h"

namespace gauss::solver {

float left_side(const float* row, const float* x, std::int64_t from, std::int64_t n) {
  float s = 0.0f;
  // Each step rounds, so summing in another order could change the result.
  for (std::int64_t j = from; j < n; ++j) s = arith::ext_mul_add(row[j], x[j], s);
  return s;
}

void back_substitute(store::System& system) {
  const float* const b = system.b();
  back_substitute(system, system.n(), [b](std::int64_t i) { return b[i]; }, system.x());
}

}  // namespace gauss::solver
