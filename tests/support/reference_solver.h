// The program's solve worked out by an independent route: on a real x87
// unit where there is one (support/x87_solver.h), else in exact rational
// arithmetic (GMP), each expression rounded to a 64-bit significand and then
// to a single as the x87 rounds it. Call it in the default mode, before a
// test changes the thread's.
#ifndef GAUSS_TESTS_SUPPORT_REFERENCE_SOLVER_H_
#define GAUSS_TESTS_SUPPORT_REFERENCE_SOLVER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/gmp_rounding.h"
#include "support/x87_solver.h"

#if defined(GAUSS_HAVE_X87) || defined(GAUSS_HAVE_GMP)
#define GAUSS_HAVE_REFERENCE_SOLVER 1

namespace gauss::testing_support {

using ReferenceRows = std::vector<std::vector<float>>;

#ifdef GAUSS_HAVE_X87
inline float reference_mul_add(float a, float x, float s) { return x87_mul_add(a, x, s); }
#else
// The rational route keeps no sign of zero: an exact zero comes out +0, as
// round to nearest makes a sum of opposite values and as every sum here
// starts from +0. Its systems have no zero entry, and no -0 arises.
inline float reference_single(const Q& q) {
  return q.sign() == 0 ? 0.0f : std::bit_cast<float>(round_single_bits(round64(q)));
}
inline float reference_mul_add(float a, float x, float s) {
  return reference_single(Q(a) * Q(x) + Q(s));
}
#endif

// The unknowns of the system of rows a and right-hand sides b; none at a zero pivot.
inline std::optional<std::vector<float>> reference_solution(ReferenceRows a, std::vector<float> b) {
#ifdef GAUSS_HAVE_X87
  if (!x87_eliminate(a, b)) return std::nullopt;
  return x87_back_substitute(a, b);
#else
  const std::size_t n = a.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (a[k][k] == 0) return std::nullopt;
    for (std::size_t i = k + 1; i < n; ++i) {
      const float m = reference_single(Q(a[i][k]) / Q(a[k][k]));
      for (std::size_t j = k + 1; j < n; ++j) {
        a[i][j] = reference_single(Q(a[i][j]) - Q(a[k][j]) * Q(m));
      }
      b[i] = reference_single(Q(b[i]) - Q(b[k]) * Q(m));
    }
  }
  std::vector<float> x(n, 0.0f);
  for (std::size_t i = n; i-- > 0;) {
    float s = 0;
    for (std::size_t j = i + 1; j < n; ++j) s = reference_mul_add(a[i][j], x[j], s);
    x[i] = reference_single(round64(Q(b[i]) - Q(s)) / Q(a[i][i]));
  }
  return x;
#endif
}

}  // namespace gauss::testing_support

#endif
#endif  // GAUSS_TESTS_SUPPORT_REFERENCE_SOLVER_H_
