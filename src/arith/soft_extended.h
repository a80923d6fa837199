// Integer arithmetic on the x87-style extended value of arith/round_pack.h.
// Each operation rounds to nearest-even with a 64-bit significand, as an x87
// unit with 64-bit precision control does; the wide exponent means
// intermediates never overflow or underflow, which matches the x87 for every
// expression of a few operations on singles (their values stay within
// 2^-450 .. 2^+400).
// Infinities and NaNs follow the x87 unit (see soft_nan below).
#ifndef GAUSS_ARITH_SOFT_EXTENDED_H_
#define GAUSS_ARITH_SOFT_EXTENDED_H_

#include "arith/round_pack.h"

namespace gauss::arith {

// The x87 "real indefinite": the NaN an invalid operation gives.
inline constexpr SoftExtended kSoftDefaultNaN{SoftExtended::Kind::kNaN, true, 0,
                                              0xC000000000000000u};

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

// Store to a single: one rounding at the single's precision in the
// direction (the x87 store rounds to nearest-even), subnormal singles
// rounded at their own precision, 2^128 and beyond an infinity; a NaN keeps
// its sign and the top 23 bits of its significand.
// Precondition: none.
float soft_to_single(const SoftExtended& x, Rounding rounding = Rounding::kNearestEven);

}  // namespace gauss::arith

#endif  // GAUSS_ARITH_SOFT_EXTENDED_H_
