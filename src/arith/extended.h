// The expression forms of the solver and the check, each evaluated as an
// x87 unit with 64-bit precision control evaluates it: every single operand
// widened exactly, every operation rounded to nearest-even with a 64-bit
// significand, and one final rounding to nearest-even single (subnormals
// and overflow included). The results are the same bits on every platform:
// nothing here uses long double.
//
// Fast paths use double. A product of two singles is exact in double, and
// a sum, product or quotient of such values is rounded once, giving
// d = round53(exact), a normal double (every nonzero value involved is at
// least 2^-298 and at most 2^278 in magnitude); arith/single_midpoint.h
// says when float(d) is then the x87 result. Otherwise the slow path
// decides (at once when the double was formed exactly, else in
// soft_extended).
#ifndef GAUSS_ARITH_EXTENDED_H_
#define GAUSS_ARITH_EXTENDED_H_

#include <bit>
#include <cfloat>
#include <cstdint>

#include "arith/single_midpoint.h"

namespace gauss::arith {

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be rounded to double");

// The NaN an invalid operation gives on the x87: negative, quiet, no
// payload.
inline constexpr std::uint32_t kDefaultNaN = 0xFFC00000u;

// Whether v is a NaN other than the default one, whose way through an
// operation only the x87's rules tell.
inline bool other_nan(float v) { return v != v && std::bit_cast<std::uint32_t>(v) != kDefaultNaN; }

namespace extended_detail {

// The slow paths, bit for bit the x87 result for every operand.
float sub_mul_slow(float a, float b, float m);
float mul_add_slow(float a, float x, float s);
float div_slow(float a, float b);

}  // namespace extended_detail

// a - b*m: the elimination update.
inline float ext_sub_mul(float a, float b, float m) {
  const double d = static_cast<double>(a) - static_cast<double>(b) * static_cast<double>(m);
  if (single_rounding_decides(d)) [[likely]] return static_cast<float>(d);
  return extended_detail::sub_mul_slow(a, b, m);
}

// a*x + s: one step of a running sum.
inline float ext_mul_add(float a, float x, float s) {
  const double d = static_cast<double>(a) * static_cast<double>(x) + static_cast<double>(s);
  if (single_rounding_decides(d)) [[likely]] return static_cast<float>(d);
  return extended_detail::mul_add_slow(a, x, s);
}

// a / b: the multiplier. The quotient of two singles is never within 2^-49
// (relative) of a single midpoint unless it is one exactly (a - midpoint*b
// is then a nonzero multiple of a unit at least 2^-49 of midpoint*b), so
// neither rounding can reach a midpoint the exact value is not on, and d
// decides whenever it is not a NaN.
inline float ext_div(float a, float b) {
  const double d = static_cast<double>(a) / static_cast<double>(b);
  if (d == d) [[likely]] return static_cast<float>(d);
  return extended_detail::div_slow(a, b);
}

// (b - s) / a, with b - s rounded to 64 bits first: back substitution.
// Runs once per unknown, so it always takes the integer path.
float ext_sub_div(float b, float s, float a);

}  // namespace gauss::arith

#endif  // GAUSS_ARITH_EXTENDED_H_
