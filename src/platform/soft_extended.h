// Integer arithmetic on an x87-style extended value: a sign, a 64-bit
// significand and an exponent far wider than the x87's 15 bits. Each
// operation rounds to nearest-even with a 64-bit significand, as an x87 unit
// with 64-bit precision control does; the wide exponent means intermediates
// never overflow or underflow, which matches the x87 for every expression of
// a few operations on singles (their values stay within 2^-450 .. 2^+400).
// Infinities and NaNs follow the x87 unit (see soft_nan below).
#ifndef GAUSS_PLATFORM_SOFT_EXTENDED_H_
#define GAUSS_PLATFORM_SOFT_EXTENDED_H_

#include <cstdint>

namespace platform {

struct SoftExtended {
  enum class Kind : std::uint8_t { kZero, kFinite, kInf, kNaN };
  Kind kind;
  bool negative;
  // kFinite: value = sig * 2^(exp - 63), bit 63 of sig set.
  std::int32_t exp;
  // kNaN: the x87 significand, bits 63 (integer) and 62 (quiet) set.
  std::uint64_t sig;
};

// The x87 "real indefinite": the NaN an invalid operation gives.
inline constexpr SoftExtended kSoftDefaultNaN{SoftExtended::Kind::kNaN, true, 0,
                                              0xC000000000000000u};

// Rounds sig * 2^(exp - 127) to nearest-even with a 64-bit significand. The
// one place where a result is rounded; every operation below ends in it.
// Precondition: none on sig (zero gives a zero of the given sign; any
// normalisation is done here); exp is far from the int32 limits.
SoftExtended soft_round_pack(bool negative, std::int32_t exp, unsigned __int128 sig);

// Exact widening of a single (subnormals included). A signalling NaN comes
// out quiet, as an x87 load makes it.
SoftExtended soft_widen(float f);

// The NaN result of an operation with NaN operands: the larger significand
// wins, and of two equal significands the positive one (as the hardware
// does, whichever operand order the instruction has).
// Precondition: at least one of x, y is a NaN.
SoftExtended soft_nan(const SoftExtended& x, const SoftExtended& y);

// x + y, x - y, x * y, x / y, each rounded once. Invalid operations
// (inf - inf, 0 * inf, 0 / 0, inf / inf) give kSoftDefaultNaN; a nonzero
// finite x over zero gives an infinity signed by the exclusive or of signs.
// Preconditions: none (any kind, any sign).
SoftExtended soft_add(const SoftExtended& x, const SoftExtended& y);
SoftExtended soft_sub(const SoftExtended& x, const SoftExtended& y);
SoftExtended soft_mul(const SoftExtended& x, const SoftExtended& y);
SoftExtended soft_div(const SoftExtended& x, const SoftExtended& y);

// Store to a single: nearest-even, subnormal singles rounded once at their
// own precision, overflow to infinity; a NaN keeps its sign and the top 23
// bits of its significand.
// Precondition: none.
float soft_to_single(const SoftExtended& x);

}  // namespace platform

#endif  // GAUSS_PLATFORM_SOFT_EXTENDED_H_
