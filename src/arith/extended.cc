#include "arith/extended.h"

#include <bit>

#include "arith/soft_extended.h"

namespace gauss::arith {

namespace {

// True when x + y (finite doubles) is exact in double: the error term of
// Knuth's two-sum is zero. A midpoint met exactly ties the same way in every
// precision, so float(x + y) is then the x87 result; systems of small
// integers and short decimals land on exact midpoints often.
bool sum_is_exact(double x, double y) {
  const double sum = x + y;
  if (sum - sum != 0) return false;  // an infinity or a NaN
  const double y_part = sum - x;
  const double x_part = sum - y_part;
  return (x - x_part) + (y - y_part) == 0;
}

// Where a form's double d is an infinity or a NaN, whether it decides the
// x87's result, which goes to *out. An infinity does: no operand is a NaN
// (that would make d one), and no product, sum or quotient of singles
// overflows a double, so only an infinite operand that meets no invalid
// operation makes one, on either unit, with the same sign. A NaN does where
// no operand is a NaN but the default one: an invalid operation gives the
// default NaN, and the default NaN passes through as it is. Any other NaN
// follows the x87's rules in the integer route.
bool special_decides(double d, float a, float b, float c, float* out) {
  if (d - d == 0) return false;  // finite
  if (d != d) {
    if (other_nan(a) || other_nan(b) || other_nan(c)) return false;
    *out = std::bit_cast<float>(kDefaultNaN);
    return true;
  }
  *out = static_cast<float>(d);
  return true;
}

}  // namespace

namespace extended_detail {

float sub_mul_slow(float a, float b, float m) {
  const double p = static_cast<double>(b) * static_cast<double>(m);  // exact
  float special;
  if (special_decides(a - p, a, b, m, &special)) return special;
  if (sum_is_exact(a, -p)) return static_cast<float>(a - p);
  return soft_to_single(soft_sub(soft_widen(a), soft_mul(soft_widen(b), soft_widen(m))));
}

float mul_add_slow(float a, float x, float s) {
  const double p = static_cast<double>(a) * static_cast<double>(x);  // exact
  float special;
  if (special_decides(p + s, a, x, s, &special)) return special;
  if (sum_is_exact(p, s)) return static_cast<float>(p + s);
  return soft_to_single(soft_add(soft_mul(soft_widen(a), soft_widen(x)), soft_widen(s)));
}

float div_slow(float a, float b) {
  float special;
  if (special_decides(static_cast<double>(a) / static_cast<double>(b), a, b, 0.0f, &special)) {
    return special;
  }
  return soft_to_single(soft_div(soft_widen(a), soft_widen(b)));
}

}  // namespace extended_detail

float ext_sub_div(float b, float s, float a) {
  return soft_to_single(soft_div(soft_sub(soft_widen(b), soft_widen(s)), soft_widen(a)));
}

}  // namespace gauss::arith
