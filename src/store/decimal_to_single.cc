#include "store/decimal_to_single.h"

#include <array>
#include <bit>

#include "store/pow10_table.h"

namespace store {

namespace {

using u128 = unsigned __int128;

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;

// digits < 10^18 < 2^60: from 10^39 up every nonzero product reaches 2^128;
// below 10^-62 every quotient stays under 2^-149 (10^18 * 10^-63 < 2^-149).
constexpr std::int64_t kMaxExp10 = 38;
constexpr std::int64_t kMinExp10 = -kPow10Max;

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kExactPow10Max = 22;

// For k in [-22, 22]: 10^k as a factor and a divisor, one of them 1, so
// d * times / over takes one rounding (the other step is exact) with no
// branch on the sign of k.
struct ExactScale {
  double times;
  double over;
};
constexpr auto kExactScales = [] {
  std::array<ExactScale, 2 * kExactPow10Max + 1> scales{};
  for (std::int64_t k = -kExactPow10Max; k <= kExactPow10Max; ++k) {
    scales[k + kExactPow10Max] = {k >= 0 ? kExactPow10[k] : 1.0, k < 0 ? kExactPow10[-k] : 1.0};
  }
  return scales;
}();

// An extended value: significand * 2^exp2, significand with its top bit set.
struct Extended {
  std::uint64_t significand;
  std::int64_t exp2;
};

// Rounds a 128-bit product p in [2^126, 2^128) to 64 bits, nearest-even.
Extended round_product(u128 p, std::int64_t exp2) {
  const int shift = (p >> 127) ? 64 : 63;
  std::uint64_t q = static_cast<std::uint64_t>(p >> shift);
  const u128 rest = p & ((u128{1} << shift) - 1);
  const u128 half = u128{1} << (shift - 1);
  exp2 += shift;
  if (rest > half || (rest == half && (q & 1))) {
    if (++q == 0) {
      q = std::uint64_t{1} << 63;
      ++exp2;
    }
  }
  return {q, exp2};
}

// Rounds num / den to 64 bits, nearest-even; both have their top bit set.
Extended round_quotient(std::uint64_t num, std::uint64_t den, std::int64_t exp2) {
  // A 64-bit quotient: num * 2^63 / den when num >= den, else num * 2^64 / den.
  const int shift = num >= den ? 63 : 64;
  const u128 wide = u128{num} << shift;
  std::uint64_t q = static_cast<std::uint64_t>(wide / den);
  const std::uint64_t r = static_cast<std::uint64_t>(wide % den);
  exp2 -= shift;
  if (r > den - r || (r == den - r && (q & 1))) {
    if (++q == 0) {
      q = std::uint64_t{1} << 63;
      ++exp2;
    }
  }
  return {q, exp2};
}

// The one rounding of an extended value to a single's bits, with the limits.
std::uint32_t round_to_single(Extended x) {
  const std::int64_t top = x.exp2 + 63;  // x in [2^top, 2^(top+1))
  if (top >= 128) return kInfinityBits;
  if (top == 127) {
    // Toward zero: never beyond the largest single.
    return static_cast<std::uint32_t>((127 + 127) << 23) |
           (static_cast<std::uint32_t>(x.significand >> 40) & 0x7FFFFF);
  }
  if (top < -149) return 0;
  // Units of the result: 2^(top-23) for a normal single, 2^-149 below 2^-126.
  const int shift = static_cast<int>(top >= -126 ? 40 : 40 + (-126 - top));
  std::uint64_t q = x.significand >> shift;
  const std::uint64_t rest = x.significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (q & 1))) ++q;
  if (top < -126) return static_cast<std::uint32_t>(q);  // a carry makes it normal
  // q in [2^23, 2^24]; a carry to 2^24 moves into the next binade by itself.
  return static_cast<std::uint32_t>(((top + 126) << 23) + q);
}

// True when the double d gives, rounded to float, the single that the
// extended route gives: d normal-single-sized and no single midpoint. Every
// midpoint has 25 significant bits, so a 53-bit and a 64-bit rounding of the
// same value fall on the same side of it unless one of them lands on it.
bool double_agrees(double d) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const int biased = static_cast<int>(bits >> 52);  // d > 0
  if (biased < 1023 - 126 || biased >= 1023 + 127) return false;
  return (bits & 0x1FFFFFFF) != 0x10000000;
}

}  // namespace

float decimal_to_single(bool negative, std::uint64_t digits, std::int64_t exp10) {
  const std::uint32_t sign = negative ? kSignBit : 0;

  // Zeros and far exponents: the sign alone decides.
  if (digits == 0 || exp10 < kMinExp10) return std::bit_cast<float>(sign);
  if (exp10 > kMaxExp10) return std::bit_cast<float>(sign | kInfinityBits);

  // Fast path: digits and 10^|k| exact in a double, one correct rounding.
  if (digits < (std::uint64_t{1} << 53) && exp10 >= -kExactPow10Max &&
      exp10 <= kExactPow10Max) {
    const ExactScale& s = kExactScales[exp10 + kExactPow10Max];
    const double v = static_cast<double>(digits) * s.times / s.over;
    // v > 0, so the sign goes on by its bit alone.
    if (double_agrees(v)) {
      return std::bit_cast<float>(sign | std::bit_cast<std::uint32_t>(static_cast<float>(v)));
    }
  }

  // Exact route: the digits normalized, times or divided by 10^|k|.
  const int lead = std::countl_zero(digits);
  const std::uint64_t normalized = digits << lead;
  Extended x;
  if (exp10 >= 0) {
    const Pow10& p = kPow10[exp10];
    x = round_product(u128{normalized} * p.significand, p.exp2 - lead);
  } else {
    const Pow10& p = kPow10[-exp10];
    x = round_quotient(normalized, p.significand, -lead - p.exp2);
  }
  return std::bit_cast<float>(sign | round_to_single(x));
}

}  // namespace store
