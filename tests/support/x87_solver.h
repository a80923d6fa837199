// Elimination and back substitution with every expression on a real x87
// unit: the reference the solver's bits are held to.
#ifndef GAUSS_TESTS_SUPPORT_X87_SOLVER_H_
#define GAUSS_TESTS_SUPPORT_X87_SOLVER_H_

#include <cstddef>
#include <vector>

#include "support/x87_reference.h"

#ifdef GAUSS_HAVE_X87

namespace gauss::testing_support {

using X87Rows = std::vector<std::vector<float>>;

// Reduces a and b in place; false at the first zero pivot.
inline bool x87_eliminate(X87Rows& a, std::vector<float>& b) {
  const std::size_t n = a.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (a[k][k] == 0) return false;
    for (std::size_t i = k + 1; i < n; ++i) {
      const float m = x87_div(a[i][k], a[k][k]);
      for (std::size_t j = k; j < n; ++j) a[i][j] = x87_sub_mul(a[i][j], a[k][j], m);
      b[i] = x87_sub_mul(b[i], b[k], m);
    }
  }
  return true;
}

inline std::vector<float> x87_back_substitute(const X87Rows& a, const std::vector<float>& b) {
  const std::size_t n = a.size();
  std::vector<float> x(n, 0.0f);
  for (std::size_t i = n; i-- > 0;) {
    float s = 0;
    for (std::size_t j = i; j < n; ++j) s = x87_mul_add(a[i][j], x[j], s);
    x[i] = x87_sub_div(b[i], s, a[i][i]);
  }
  return x;
}

}  // namespace gauss::testing_support

#endif
#endif  // GAUSS_TESTS_SUPPORT_X87_SOLVER_H_
