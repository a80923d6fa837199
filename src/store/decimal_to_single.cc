#include "store/decimal_to_single.h"

#include <array>
#include <bit>

#include "arith/pow10_table.h"
#include "arith/single_midpoint.h"
#include "arith/soft_extended.h"

namespace gauss::store {

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;

// digits < 10^18 < 2^60: from 10^39 up every nonzero product reaches 2^128;
// below 10^-62 every quotient stays under 2^-149 (10^18 * 10^-63 < 2^-149).
constexpr std::int64_t kMaxExp10 = 38;
constexpr std::int64_t kMinExp10 = -arith::kPow10Max;

// Powers of ten that a double holds exactly.
constexpr std::int64_t kExactPow10Max = arith::kPow10DoubleMax;

// For k in [-22, 22]: 10^k, exact for k >= 0 and the nearest double to it
// below, so that the fast path multiplies instead of dividing.
constexpr auto kScales = [] {
  std::array<double, 2 * kExactPow10Max + 1> scales{};
  for (std::int64_t k = -kExactPow10Max; k <= kExactPow10Max; ++k) {
    scales[k + kExactPow10Max] = k >= 0 ? arith::kPow10Double[k] : 1.0 / arith::kPow10Double[-k];
  }
  return scales;
}();

// The fast path's values lie in [10^-22, (2^53 - 1) * 10^22]: normal
// singles below 2^127, where the reader's rounding is nearest-even, as the
// double test assumes.
static_assert(1e-22 > 0x1p-126 && 0x1p53 * 1e22 < 0x1p127);

// sig * 2^exp2 as an extended value. Precondition: sig != 0.
arith::SoftExtended extended(bool negative, std::uint64_t sig, int exp2) {
  const int lead = std::countl_zero(sig);
  return {arith::SoftExtended::Kind::kFinite, negative, exp2 + 63 - lead, sig << lead};
}

}  // namespace

float decimal_to_single(bool negative, std::uint64_t digits, std::int64_t exp10) {
  const std::uint32_t sign = negative ? kSignBit : 0;

  // Zeros and far exponents: the sign alone decides.
  if (digits == 0 || exp10 < kMinExp10) return std::bit_cast<float>(sign);
  if (exp10 > kMaxExp10) return std::bit_cast<float>(sign | kInfinityBits);

  // Fast path: digits exact in a double times 10^k, exact for k >= 0 (one
  // correct rounding in all), else itself rounded (two roundings, within 2
  // units of the last place, which the nearness test allows for).
  if (digits < (std::uint64_t{1} << 53) && exp10 >= -kExactPow10Max &&
      exp10 <= kExactPow10Max) {
    const double v = static_cast<double>(digits) * kScales[exp10 + kExactPow10Max];
    // v > 0, so the sign goes on by its bit alone.
    if (exp10 >= 0 ? arith::single_rounding_decides(v)
                   : arith::single_rounding_decides_near(v)) {
      return std::bit_cast<float>(sign | std::bit_cast<std::uint32_t>(static_cast<float>(v)));
    }
  }

  // Exact route: the digits times or divided by 10^|k|, rounded to 64 bits;
  // then toward zero from 2^127 (never beyond the largest single, an
  // infinity only from 2^128) and below 2^-149 (a zero), else nearest-even.
  const arith::SoftExtended d = extended(negative, digits, 0);
  const arith::Pow10& p = arith::kPow10[exp10 >= 0 ? exp10 : -exp10];
  const arith::SoftExtended scale = extended(false, p.significand, p.exp2);
  const arith::SoftExtended x =
      exp10 >= 0 ? arith::soft_mul(d, scale) : arith::soft_div(d, scale);
  return arith::soft_to_single(x, x.exp >= 127 || x.exp < -149
                                         ? arith::Rounding::kTowardZero
                                         : arith::Rounding::kNearestEven);
}

}  // namespace gauss::store
