// The one rounding of the integer arithmetic: a wide significand and an
// exponent, rounded once to a precision and packed into an extended value.
// The x87 operations round to the 64-bit extended precision; stores into a
// single and the number reader round to the single's 24 bits and range.
#ifndef GAUSS_ARITH_ROUND_PACK_H_
#define GAUSS_ARITH_ROUND_PACK_H_

#include <cstdint>

#include "arith/uint128.h"

namespace gauss::arith {

// An x87-style extended value: a sign, a 64-bit significand and an exponent
// far wider than the x87's 15 bits.
struct SoftExtended {
  enum class Kind : std::uint8_t { kZero, kFinite, kInf, kNaN };
  Kind kind;
  bool negative;
  // kFinite: value = sig * 2^(exp - 63), bit 63 of sig set.
  std::int32_t exp;
  // kNaN: the x87 significand, bits 63 (integer) and 62 (quiet) set.
  std::uint64_t sig;
};

enum class Precision : std::uint8_t {
  // 64 significant bits; the exponent has no limits of its own.
  kExtended,
  // 24 significant bits down to 2^-126; below it the last place stays at
  // 2^-149 (subnormals), and a result of 2^128 or more is an infinity.
  kSingle,
};

enum class Rounding : std::uint8_t { kNearestEven, kTowardZero };

// (negative ? -1 : 1) * sig * 2^(exp - 127), rounded once to the precision
// in the direction. The bits of sig below the kept ones act as round and
// sticky bits; a kSingle result has its significand's low 40 bits clear
// (more for a subnormal) and may be a zero or an infinity.
// Preconditions: none on sig (zero gives a zero of the sign; any
// normalisation is done here); exp is within +-2^30.
SoftExtended round_pack(bool negative, std::int32_t exp, Uint128 sig, Precision precision,
                        Rounding rounding);

}  // namespace gauss::arith

#endif  // GAUSS_ARITH_ROUND_PACK_H_
