// The conversion of a decimal number, as the reader has collected it, to a
// single: the significant digits times or divided by a power of ten in
// 64-bit-significand arithmetic, then one rounding with the reader's limits.
#ifndef GAUSS_STORE_DECIMAL_TO_SINGLE_H_
#define GAUSS_STORE_DECIMAL_TO_SINGLE_H_

#include <cstdint>

namespace gauss::store {

// The single for (negative ? -1 : 1) * digits * 10^exp10.
// Precondition: digits < 10^18 (at most 18 significant digits); exp10 is any
// value (callers saturate it, so it never wraps).
// digits * 10^exp10 is rounded to nearest-even in a 64-bit significand (10^k
// itself rounded that way first where it is not exact, k > 27); that result
// is rounded to a single: nearest-even, except toward zero in [2^127, 2^128);
// from 2^128 up an infinity, below 2^-149 a zero, both of the sign.
float decimal_to_single(bool negative, std::uint64_t digits, std::int64_t exp10);

}  // namespace gauss::store

#endif  // GAUSS_STORE_DECIMAL_TO_SINGLE_H_
