#include "platform/soft_extended.h"

#include <bit>

namespace platform {

namespace {

using u128 = unsigned __int128;
using Kind = SoftExtended::Kind;

constexpr SoftExtended zero(bool negative) { return {Kind::kZero, negative, 0, 0}; }
constexpr SoftExtended infinity(bool negative) { return {Kind::kInf, negative, 0, 0}; }

int clz128(u128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  if (hi != 0) return std::countl_zero(hi);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// v shifted right by n with every bit shifted out or-ed into bit 0, so that
// a later rounding still sees that the value was inexact.
u128 shift_right_jam(u128 v, int n) {
  if (n == 0) return v;
  if (n >= 128) return v != 0 ? 1 : 0;
  const u128 lost = v & ((u128{1} << n) - 1);
  return (v >> n) | (lost != 0 ? 1 : 0);
}

// v / 2^n rounded to nearest-even, for n >= 1.
std::uint64_t round_shift(std::uint64_t v, int n) {
  if (n >= 66) return 0;  // below a quarter of the last place
  const u128 wide = v;
  const u128 q = wide >> n;
  const u128 rem = wide - (q << n);
  const u128 half = u128{1} << (n - 1);
  const bool up = rem > half || (rem == half && (q & 1) != 0);
  return static_cast<std::uint64_t>(q + (up ? 1 : 0));
}

}  // namespace

SoftExtended soft_round_pack(bool negative, std::int32_t exp, u128 sig) {
  // Normalise: the leading one to bit 127.
  if (sig == 0) return zero(negative);
  const int shift = clz128(sig);
  sig <<= shift;
  exp -= shift;
  // Round the low 64 bits away, nearest-even.
  std::uint64_t hi = static_cast<std::uint64_t>(sig >> 64);
  const auto lo = static_cast<std::uint64_t>(sig);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (lo > kHalf || (lo == kHalf && (hi & 1) != 0)) {
    if (++hi == 0) {  // carried out of the significand: 2^64 = 2^63 * 2
      hi = kHalf;
      ++exp;
    }
  }
  return {Kind::kFinite, negative, exp, hi};
}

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
  // Subnormal: frac * 2^-149; normal: (2^23 + frac) * 2^(biased - 150).
  if (biased == 0) return soft_round_pack(negative, -149 + 127, frac);
  return soft_round_pack(negative, static_cast<std::int32_t>(biased) - 150 + 127,
                         (std::uint32_t{1} << 23) | frac);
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
  const u128 b = u128{big.sig} << 63;
  const u128 s = shift_right_jam(u128{small.sig} << 63, big.exp - small.exp);
  const std::int32_t exp = big.exp + 1;

  // Add or subtract magnitudes; an exact cancellation is +0.
  if (big.negative == small.negative) return soft_round_pack(big.negative, exp, b + s);
  if (b == s) return zero(false);
  if (b > s) return soft_round_pack(big.negative, exp, b - s);
  return soft_round_pack(small.negative, exp, s - b);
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
  return soft_round_pack(negative, x.exp + y.exp + 1, u128{x.sig} * y.sig);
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

  // Long division to 128 quotient bits: the dividend is placed so that the
  // first 64 quotient bits start with a one, then the remainder gives the
  // next 64, and whatever remains is jammed into the last bit.
  const bool shifted = x.sig >= y.sig;
  const u128 dividend = u128{x.sig} << (shifted ? 63 : 64);
  const u128 q1 = dividend / y.sig;
  const u128 r1 = dividend % y.sig;
  const u128 q2 = (r1 << 64) / y.sig;
  const u128 r2 = (r1 << 64) % y.sig;
  const u128 sig = (q1 << 64) | q2 | (r2 != 0 ? 1 : 0);
  return soft_round_pack(negative, x.exp - y.exp - (shifted ? 0 : 1), sig);
}

float soft_to_single(const SoftExtended& x) {
  const std::uint32_t sign = x.negative ? 0x80000000u : 0;
  switch (x.kind) {
    case Kind::kZero:
      return std::bit_cast<float>(sign);
    case Kind::kInf:
      return std::bit_cast<float>(sign | 0x7F800000u);
    case Kind::kNaN:
      return std::bit_cast<float>(sign | 0x7F800000u |
                                  static_cast<std::uint32_t>((x.sig >> 40) & 0x7FFFFF));
    case Kind::kFinite:
      break;
  }
  // Subnormal single: units of 2^-149, one rounding at that precision. A
  // carry into 2^23 units is the smallest normal, which the bits spell out.
  if (x.exp < -126) {
    const auto units = round_shift(x.sig, -86 - x.exp);  // sig * 2^(exp - 63 + 149)
    return std::bit_cast<float>(sign | static_cast<std::uint32_t>(units));
  }
  // Normal single: 24 significant bits. Adding the significand (hidden bit
  // included) to the exponent field one below lets a carry bump the exponent.
  const std::uint64_t m = round_shift(x.sig, 40);
  const std::uint64_t magnitude = (static_cast<std::uint64_t>(x.exp + 126) << 23) + m;
  if (magnitude >= 0x7F800000u) return std::bit_cast<float>(sign | 0x7F800000u);
  return std::bit_cast<float>(sign | static_cast<std::uint32_t>(magnitude));
}

}  // namespace platform
