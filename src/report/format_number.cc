#include "report/format_number.h"

#include <array>
#include <bit>
#include <cstring>

#include "arith/pow10_table.h"
#include "arith/uint128.h"

namespace gauss::report {
namespace {

// "00" "01" ... "99": two digits per lookup.
constexpr std::array<char, 200> kPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

constexpr int kDecimals = 6;
constexpr int kMaxSignificant = 18;
constexpr int kMaxDigits = 40;
constexpr std::uint64_t kMillion = 1000000;

inline char* put_pair(char* p, std::uint32_t two) {
  std::memcpy(p, &kPairs[2 * two], 2);
  return p + 2;
}

inline int count_digits(std::uint64_t n) {
  int d = 1;
  for (std::uint64_t limit = 10; d < 20 && n >= limit; limit *= 10) ++d;
  return d;
}

// Writes n in exactly `digits` digits (its own count), pairs from the end.
inline char* put_digits(char* p, std::uint64_t n, int digits) {
  char* const end = p + digits;
  char* q = end;
  while (n >= 100) {
    q -= 2;
    std::memcpy(q, &kPairs[2 * (n % 100)], 2);
    n /= 100;
  }
  if (n >= 10) {
    std::memcpy(q - 2, &kPairs[2 * n], 2);
  } else {
    q[-1] = static_cast<char>('0' + n);
  }
  return end;
}

inline char* put_uint(char* p, std::uint64_t n) { return put_digits(p, n, count_digits(n)); }

// The six decimals of frac (< 10^6).
inline char* put_fraction(char* p, std::uint32_t frac) {
  *p++ = '.';
  const std::uint32_t hi = frac / 10000;
  const std::uint32_t rest = frac % 10000;
  p = put_pair(p, hi);
  p = put_pair(p, rest / 100);
  return put_pair(p, rest % 100);
}

inline char* put_zeros(char* p, int count) {
  std::memset(p, '0', static_cast<std::size_t>(count));
  return p + count;
}

using arith::kPow10Exact;

// An integer of at least 10^18 (the single's exact value m * 2^shift): 18
// significant digits, the rest zeros, then as many zero decimals as the
// 40-digit limit leaves.
char* put_huge(char* p, std::uint32_t m, int shift) {
  // Exact value, then digit count: 19 at least, 39 at most (below 2^128).
  const arith::Uint128 value = arith::shift_left({0, m}, shift);
  int digits = 19;
  while (digits < 39 && value >= kPow10Exact[digits]) ++digits;
  // Round to 18 significant digits: the 19th decides. No tie can arise: the
  // value is a multiple of 2^36 and a tie at 10^k would need exactly
  // 2^(k-1), k <= 21. The first 19 digits come from at most two divisions
  // by 64-bit powers of ten.
  const int dropped = digits - kMaxSignificant;
  arith::Uint128 first = value;
  for (int k = dropped - 1; k > 0; k -= 19) {
    first = arith::div_rem(first, kPow10Exact[k < 19 ? k : 19].lo).quotient;
  }
  const std::uint64_t head = first.lo / 10 + (first.lo % 10 >= 5 ? 1 : 0);
  // The head keeps 18 digits: no single lies close enough below a power of
  // ten to carry into a 19th.
  p = put_digits(p, head, kMaxSignificant);
  p = put_zeros(p, dropped);
  // At least one decimal stays: a single has at most 39 integer digits.
  *p++ = '.';
  return put_zeros(p, digits + kDecimals <= kMaxDigits ? kDecimals : kMaxDigits - digits);
}

// The magnitude of a finite single, fixed-point with six decimals.
char* put_magnitude(char* p, std::uint32_t bits) {
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  // Value = m * 2^e, exactly.
  const std::uint32_t m = biased ? fraction | 0x800000 : fraction;
  const int e = biased ? static_cast<int>(biased) - 150 : -149;
  if (e >= 0) {
    // An integer: exact digits, zero decimals, unless 18 digits overflow.
    if (e <= 40) {
      const std::uint64_t n = static_cast<std::uint64_t>(m) << e;
      if (n < 1000000000000000000u) {
        p = put_uint(p, n);
        return put_fraction(p, 0);
      }
    }
    return put_huge(p, m, e);
  }
  // Common path: value * 10^6 rounded to nearest, ties to even. m * 10^6
  // < 2^44, so a shift past 45 leaves less than a quarter: zero.
  const int shift = -e;
  std::uint64_t q = 0;
  if (shift <= 45) {
    const std::uint64_t scaled = static_cast<std::uint64_t>(m) * kMillion;
    q = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  p = put_uint(p, q / kMillion);
  return put_fraction(p, static_cast<std::uint32_t>(q % kMillion));
}

// Shared body of %f and %+f; plus_sign asks for '+' before a result that
// does not begin with '-'.
inline char* format(char* out, float v, bool plus_sign) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const bool negative = bits >> 31;
  char* p = out;
  if (negative) {
    *p++ = '-';
  } else if (plus_sign) {
    *p++ = '+';
  }
  if ((bits & 0x7F800000) == 0x7F800000) {
    // Infinity and NaN carry their own sign after the one above.
    if (!negative) *p++ = '+';
    std::memcpy(p, (bits & 0x7FFFFF) ? "NAN" : "INF", 3);
    return p + 3;
  }
  return put_magnitude(p, bits);
}

}  // namespace

char* format_f(char* out, float v) { return format(out, v, false); }

char* format_plus_f(char* out, float v) { return format(out, v, true); }

char* format_d(char* out, std::int64_t v) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(v);
  if (v < 0) {
    *out++ = '-';
    magnitude = 0 - magnitude;
  }
  return put_uint(out, magnitude);
}

}  // namespace gauss::report
