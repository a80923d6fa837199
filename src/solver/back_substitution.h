// Back substitution, and the left side of an equation at a solution, which
// it and the check share.
#ifndef GAUSS_SOLVER_BACK_SUBSTITUTION_H_
#define GAUSS_SOLVER_BACK_SUBSTITUTION_H_

#include <cstdint>

#include "arith/extended.h"
#include "store/system.h"

namespace gauss::solver {

// The running sum s = row[j]*x[j] + s for j from `from` to n-1, from s = 0,
// each step evaluated in extended precision and rounded to a single.
float left_side(const float* row, const float* x, std::int64_t from, std::int64_t n);

// Fills x from the triangular system, last unknown first:
// x[i] = (b[i] - left_side(a(i), x, i, N)) / a[i][i].
// Precondition: x is all zero (each row's sum starts at its diagonal column
// and relies on it).
void back_substitute(store::System& system);

// The same in the first n equations of system, with rhs(i) for equation
// i's right-hand side (another column than b: several solved at once), into
// x[0..n). Preconditions: n <= N; x holds n zeros.
template <class Rhs>
void back_substitute(const store::System& system, std::int64_t n, Rhs rhs, float* x) {
  for (std::int64_t i = n - 1; i >= 0; --i) {
    const float* const row = system.a(i);
    x[i] = arith::ext_sub_div(rhs(i), left_side(row, x, i, n), row[i]);
  }
}

}  // namespace gauss::solver

#endif  // GAUSS_SOLVER_BACK_SUBSTITUTION_H_
