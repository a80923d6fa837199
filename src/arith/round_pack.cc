#include "arith/round_pack.h"

#include <bit>

namespace gauss::arith {

namespace {

using Kind = SoftExtended::Kind;

constexpr std::int32_t kSingleMinNormalExp = -126;
constexpr std::int32_t kSingleInfinityExp = 128;
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

}  // namespace

SoftExtended round_pack(bool negative, std::int32_t exp, Uint128 sig, Precision precision,
                        Rounding rounding) {
  if (sig == Uint128{}) return {Kind::kZero, negative, 0, 0};
  // Normalise: the leading one to bit 127, the value in [2^exp, 2^(exp + 1)).
  const int lead = countl_zero(sig);
  sig = shift_left(sig, lead);
  exp -= lead;

  // m: the high word, cut to the last place kept (unit); rest: what lies
  // below that place, against half of it. At 64 bits the low word is all
  // round and sticky bits. At 24 bits the last place is bit 40, the low word
  // only a sticky bit; below the normal singles the last place stays at
  // 2^-149, so the value moves down the window instead, the bits that leave
  // it jammed into bit 0, far below the rounding bit.
  std::uint64_t m = sig.hi;
  std::uint64_t rest = sig.lo;
  std::uint64_t unit = 1;
  std::uint64_t half = kTop;
  if (precision == Precision::kSingle) {
    if (exp < kSingleMinNormalExp) {
      sig = shift_right_jam(sig, kSingleMinNormalExp - exp);
      exp = kSingleMinNormalExp;
    }
    unit = std::uint64_t{1} << 40;
    half = unit >> 1;
    rest = (sig.hi & (unit - 1)) | (sig.lo != 0 ? 1 : 0);
    m = sig.hi - (sig.hi & (unit - 1));
  }
  if (rounding == Rounding::kNearestEven && (rest > half || (rest == half && (m & unit) != 0))) {
    m += unit;
    if (m == 0) {  // carried out of the significand: 2^64 = 2^63 * 2
      m = kTop;
      ++exp;
    }
  }

  // Only a subnormal single can be left with nothing (below half of 2^-149,
  // or toward zero below 2^-149) or with its leading one below bit 63.
  if (m == 0) return {Kind::kZero, negative, 0, 0};
  const int shift = std::countl_zero(m);
  m <<= shift;
  exp -= shift;
  if (precision == Precision::kSingle && exp >= kSingleInfinityExp) {
    return {Kind::kInf, negative, 0, 0};
  }
  return {Kind::kFinite, negative, exp, m};
}

}  // namespace gauss::arith
