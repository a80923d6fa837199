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
// least 2^-298 and at most 2^278 in magnitude). Every midpoint between two
// adjacent singles (and the overflow threshold 2^128 - 2^103) has at most 25
// significant bits, so it is representable with 53 and with 64 bits, and
// both roundings are monotone: unless d is itself such a midpoint, d and
// round64(exact) lie strictly inside the same gap between midpoints, and
// float(d) is the x87 result. When d is a midpoint, round64(exact) may be
// that midpoint while exact is not (the double-rounding trap), or exact
// may lie just off it while the double cannot tell; the slow path decides
// (at once when the double was formed exactly, else in soft_extended).
#ifndef GAUSS_PLATFORM_EXTENDED_H_
#define GAUSS_PLATFORM_EXTENDED_H_

#include <bit>
#include <cfloat>
#include <cstdint>

namespace platform {

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be rounded to double");

namespace extended_detail {

// True when float(d) is the x87 result for d = round53(exact): d is zero,
// or a finite double of at least 2^-126 in magnitude (below it the midpoints
// of the subnormal singles lie elsewhere) that is not a single midpoint (the
// 29 bits below a single's last place are exactly 1 then zeros). A NaN or an
// infinity goes to the integer path, which knows the x87 NaN rules. A pure
// function of the bits, so a vector kernel can compute it lane by lane.
inline bool single_rounding_decides(double d) {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t magnitude = u << 1;  // exponent in bits 53..63
  const bool midpoint = (u & 0x1FFFFFFFu) == 0x10000000u;
  const bool in_range = magnitude - (std::uint64_t{897} << 53) <
                        (std::uint64_t{0x7FF - 897} << 53);  // biased exponent 897..2046
  return (in_range & !midpoint) | (magnitude == 0);
}

// The slow paths, bit for bit the x87 result for every operand.
float sub_mul_slow(float a, float b, float m);
float mul_add_slow(float a, float x, float s);
float div_slow(float a, float b);

}  // namespace extended_detail

// a - b*m: the elimination update.
inline float ext_sub_mul(float a, float b, float m) {
  const double d = static_cast<double>(a) - static_cast<double>(b) * static_cast<double>(m);
  if (extended_detail::single_rounding_decides(d)) [[likely]] return static_cast<float>(d);
  return extended_detail::sub_mul_slow(a, b, m);
}

// a*x + s: one step of a running sum.
inline float ext_mul_add(float a, float x, float s) {
  const double d = static_cast<double>(a) * static_cast<double>(x) + static_cast<double>(s);
  if (extended_detail::single_rounding_decides(d)) [[likely]] return static_cast<float>(d);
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

}  // namespace platform

#endif  // GAUSS_PLATFORM_EXTENDED_H_
