// The conversion of a decimal number, as the reader has collected it, to a
// single: the significant digits times or divided by a power of ten in
// 64-bit-significand arithmetic, then one rounding with the reader's limits.
#ifndef GAUSS_STORE_DECIMAL_TO_SINGLE_H_
#define GAUSS_STORE_DECIMAL_TO_SINGLE_H_

#include <cstdint>

namespace store {

// value = (negative ? -1 : 1) * digits * 10^exp10, where digits holds at most
// 18 significant decimal digits (so digits < 10^18).
float decimal_to_single(bool negative, std::uint64_t digits, std::int64_t exp10);

}  // namespace store

#endif  // GAUSS_STORE_DECIMAL_TO_SINGLE_H_
