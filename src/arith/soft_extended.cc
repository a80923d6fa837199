#include "arith/soft_extended.h"

#include <bit>

namespace gauss::arith {

namespace {

using Kind = SoftExtended::Kind;

constexpr SoftExtended zero(bool negative) { return {Kind::kZero, negative, 0, 0}; }
constexpr SoftExtended infinity(bool negative) { return {Kind::kInf, negative, 0, 0}; }

// Every operation's one rounding: nearest-even in 64 bits.
SoftExtended round64(bool negative, std::int32_t exp, Uint128 sig) {
  return round_pack(negative, exp, sig, Precision::kExtended, Rounding::kNearestEven);
}

}  // namespace

SoftExtended soft_widen(float f) {
  const std::uint32_t u = std::bit_cast<std::uint32_t>(f);
  const bool negative = (u >> 31) != 0;
  const std::uint32_t biased = (u >> 23) & 0xFF;
  const std::uint32_t frac = u & 0x7FFFFF;
  if (biased == 0xFF) {
    if (frac == 0) return infinity(negative);
    return {Kind::kNaN, negative, 0,
            0xC000000000000000u | (std::uint64_t{frac} << 40)};
  }
  // Normal: (2^23 + frac) * 2^(biased - 150); subnormal: frac * 2^-149,
  // its leading one moved up to bit 63. Exact: nothing to round.
  if (biased != 0) {
    return {Kind::kFinite, negative, static_cast<std::int32_t>(biased) - 127,
            std::uint64_t{(std::uint32_t{1} << 23) | frac} << 40};
  }
  if (frac == 0) return zero(negative);
  const int lead = std::countl_zero(std::uint64_t{frac});
  return {Kind::kFinite, negative, -149 + 63 - lead, std::uint64_t{frac} << lead};
}

SoftExtended soft_nan(const SoftExtended& x, const SoftExtended& y) {
  if (x.kind != Kind::kNaN) return y;
  if (y.kind != Kind::kNaN) return x;
  if (x.sig != y.sig) return x.sig > y.sig ? x : y;
  return x.negative ? y : x;
}

SoftExtended soft_add(const SoftExtended& x, const SoftExtended& y) {
  // Special operands.
  if (x.kind == Kind::kNaN || y.kind == Kind::kNaN) return soft_nan(x, y);
  if (x.kind == Kind::kInf) {
    if (y.kind == Kind::kInf && y.negative != x.negative) return kSoftDefaultNaN;
    return x;
  }
  if (y.kind == Kind::kInf) return y;
  if (x.kind == Kind::kZero) {
    if (y.kind == Kind::kZero) return zero(x.negative && y.negative);
    return y;
  }
  if (y.kind == Kind::kZero) return x;

  // Align: the larger exponent first, both significands one bit below the
  // top of a 128-bit window so that a sum cannot carry out of it.
  const SoftExtended& big = x.exp >= y.exp ? x : y;
  const SoftExtended& small = x.exp >= y.exp ? y : x;
  const Uint128 b = shift_left({0, big.sig}, 63);
  const Uint128 s = shift_right_jam(shift_left({0, small.sig}, 63), big.exp - small.exp);
  const std::int32_t exp = big.exp + 1;

  // Add or subtract magnitudes; an exact cancellation is +0.
  if (big.negative == small.negative) return round64(big.negative, exp, add(b, s));
  if (b == s) return zero(false);
  if (b > s) return round64(big.negative, exp, sub(b, s));
  return round64(small.negative, exp, sub(s, b));
}

SoftExtended soft_sub(const SoftExtended& x, const SoftExtended& y) {
  // A NaN passes through unchanged: the subtraction does not flip its sign.
  if (y.kind == Kind::kNaN || x.kind == Kind::kNaN) return soft_nan(x, y);
  SoftExtended minus_y = y;
  minus_y.negative = !y.negative;
  return soft_add(x, minus_y);
}

SoftExtended soft_mul(const SoftExtended& x, const SoftExtended& y) {
  // Special operands.
  if (x.kind == Kind::kNaN || y.kind == Kind::kNaN) return soft_nan(x, y);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::kInf || y.kind == Kind::kInf) {
    if (x.kind == Kind::kZero || y.kind == Kind::kZero) return kSoftDefaultNaN;
    return infinity(negative);
  }
  if (x.kind == Kind::kZero || y.kind == Kind::kZero) return zero(negative);

  // The full 128-bit product: sig_x * sig_y * 2^(exp_x + exp_y - 126).
  return round64(negative, x.exp + y.exp + 1, mul_64x64(x.sig, y.sig));
}

SoftExtended soft_div(const SoftExtended& x, const SoftExtended& y) {
  // Special operands.
  if (x.kind == Kind::kNaN || y.kind == Kind::kNaN) return soft_nan(x, y);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::kInf) {
    if (y.kind == Kind::kInf) return kSoftDefaultNaN;
    return infinity(negative);
  }
  if (y.kind == Kind::kInf) return zero(negative);
  if (x.kind == Kind::kZero) {
    if (y.kind == Kind::kZero) return kSoftDefaultNaN;
    return zero(negative);
  }
  if (y.kind == Kind::kZero) return infinity(negative);

  // A 64-bit quotient with its top bit set: x.sig * 2^s / y.sig with s = 63
  // when x.sig >= y.sig, else 64 (below y.sig * 2^64 either way, so it
  // fits). The remainder gives the bits below it: nonzero, sticky; above
  // half the divisor, the round bit. It is never exactly half: x.sig *
  // 2^(s+1) would then be an odd multiple of y.sig, which 2^64 would divide.
  const bool shifted = x.sig >= y.sig;
  const auto q = div_128_by_64(shift_left({0, x.sig}, shifted ? 63 : 64), y.sig);
  const std::uint64_t r = q.remainder;
  constexpr std::uint64_t kAboveHalf = (std::uint64_t{1} << 63) | 1;
  const std::uint64_t below = r == 0 ? 0 : r < y.sig - r ? 1 : kAboveHalf;
  return round64(negative, x.exp - y.exp - (shifted ? 0 : 1), {q.quotient, below});
}

float soft_to_single(const SoftExtended& x, Rounding rounding) {
  const std::uint32_t sign = x.negative ? 0x80000000u : 0;
  constexpr std::uint32_t kInfinityBits = 0x7F800000u;
  if (x.kind == Kind::kNaN) {
    return std::bit_cast<float>(sign | kInfinityBits |
                                static_cast<std::uint32_t>((x.sig >> 40) & 0x7FFFFF));
  }
  const SoftExtended r = x.kind == Kind::kFinite ? round_pack(x.negative, x.exp, {x.sig, 0},
                                                              Precision::kSingle, rounding)
                                                 : x;
  if (r.kind == Kind::kZero) return std::bit_cast<float>(sign);
  if (r.kind == Kind::kInf) return std::bit_cast<float>(sign | kInfinityBits);
  // A normal single's 24 bits stand at the top of the significand (the
  // leading one is implied); a subnormal's lower, in units of 2^-149.
  const auto magnitude =
      r.exp < -126 ? static_cast<std::uint32_t>(r.sig >> (-86 - r.exp))
                   : static_cast<std::uint32_t>(r.exp + 127) << 23 |
                         (static_cast<std::uint32_t>(r.sig >> 40) & 0x7FFFFF);
  return std::bit_cast<float>(sign | magnitude);
}

}  // namespace gauss::arith
