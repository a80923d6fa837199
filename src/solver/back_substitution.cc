#include "solver/back_substitution.h"

#include "arith/extended.h"

namespace gauss::solver {

float left_side(const float* row, const float* x, std::int64_t from, std::int64_t n) {
  float s = 0.0f;
  for (std::int64_t j = from; j < n; ++j) s = arith::ext_mul_add(row[j], x[j], s);
  return s;
}

void back_substitute(store::System& system) {
  const std::int64_t n = system.n();
  const float* const b = system.b();
  float* const x = system.x();
  for (std::int64_t i = n - 1; i >= 0; --i) {
    const float* const row = system.a(i);
    x[i] = arith::ext_sub_div(b[i], left_side(row, x, i, n), row[i]);
  }
}

}  // namespace gauss::solver
