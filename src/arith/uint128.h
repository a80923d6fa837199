// Unsigned 128-bit integers as two 64-bit halves, with the few operations
// the extended arithmetic and the printer need. Where the compiler has a
// 128-bit type the operations use it; elsewhere (32-bit x86, MSVC) the
// portable forms in 64-bit halves stand in, bit for bit the same. Both
// forms are compiled wherever the builtin exists, so a test can hold one
// against the other.
#ifndef GAUSS_ARITH_UINT128_H_
#define GAUSS_ARITH_UINT128_H_

#include <bit>
#include <compare>
#include <cstdint>

namespace gauss::arith {

struct Uint128 {
  std::uint64_t hi;  // value = hi * 2^64 + lo
  std::uint64_t lo;

  // Halves in this order compare as the numbers do.
  friend constexpr auto operator<=>(const Uint128&, const Uint128&) = default;
};

// A quotient and remainder of a division by a 64-bit divisor.
template <typename Quotient>
struct DivRem {
  Quotient quotient;
  std::uint64_t remainder;
};

// Leading zero bits, 128 for zero.
constexpr int countl_zero(Uint128 v) {
  return v.hi != 0 ? std::countl_zero(v.hi) : 64 + std::countl_zero(v.lo);
}

namespace uint128_portable {

constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;

// a * b, all 128 bits. Precondition: none.
constexpr Uint128 mul_64x64(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & kLow32, a1 = a >> 32;
  const std::uint64_t b0 = b & kLow32, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The middle column: below 3 * 2^32, so it cannot overflow.
  const std::uint64_t mid = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & kLow32)};
}

// x + y and x - y, modulo 2^128. Precondition: none.
constexpr Uint128 add(Uint128 x, Uint128 y) {
  const std::uint64_t lo = x.lo + y.lo;
  return {x.hi + y.hi + (lo < x.lo ? 1 : 0), lo};
}
constexpr Uint128 sub(Uint128 x, Uint128 y) {
  return {x.hi - y.hi - (x.lo < y.lo ? 1 : 0), x.lo - y.lo};
}

// v * 2^n and floor(v / 2^n). Precondition: 0 <= n < 128.
constexpr Uint128 shift_left(Uint128 v, int n) {
  if (n == 0) return v;
  if (n >= 64) return {v.lo << (n - 64), 0};
  return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}
constexpr Uint128 shift_right(Uint128 v, int n) {
  if (n == 0) return v;
  if (n >= 64) return {0, v.hi >> (n - 64)};
  return {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
}

// v shifted right by n with every bit shifted out or-ed into bit 0, so a
// later rounding still sees that the value was inexact. Precondition: n >= 0.
constexpr Uint128 shift_right_jam(Uint128 v, int n) {
  if (n == 0) return v;
  if (n >= 128) return {0, (v.hi | v.lo) != 0 ? 1u : 0u};
  const Uint128 kept = shift_right(v, n);
  const bool lost = shift_left(kept, n) != v;
  return {kept.hi, kept.lo | (lost ? 1 : 0)};
}

// n / d as a 64-bit quotient, as a 128-by-64 divide instruction gives it.
// Long division in base 2^32 on the normalised divisor: each quotient digit
// estimated from the top digits and corrected at most twice.
// Precondition: d != 0 and n.hi < d (the quotient fits in 64 bits).
constexpr DivRem<std::uint64_t> div_128_by_64(Uint128 n, std::uint64_t d) {
  const int s = std::countl_zero(d);
  d <<= s;
  const Uint128 norm = shift_left(n, s);  // n.hi < d: nothing is lost
  const std::uint64_t d1 = d >> 32, d0 = d & kLow32;
  const std::uint64_t l1 = norm.lo >> 32, l0 = norm.lo & kLow32;

  // One base-2^32 digit of (top * 2^32 + next) / d, for top < d.
  struct Digit {
    std::uint64_t q, rest;
  };
  auto digit = [&](std::uint64_t top, std::uint64_t next) -> Digit {
    std::uint64_t q = top / d1;
    std::uint64_t r = top - q * d1;
    while ((q >> 32) != 0 || q * d0 > ((r << 32) | next)) {
      --q;
      r += d1;
      if ((r >> 32) != 0) break;
    }
    return {q, ((top << 32) | next) - q * d};  // the true remainder, below d
  };
  const Digit q1 = digit(norm.hi, l1);
  const Digit q0 = digit(q1.rest, l0);
  return {(q1.q << 32) | q0.q, q0.rest >> s};
}

}  // namespace uint128_portable

#if defined(__SIZEOF_INT128__)
#define GAUSS_HAVE_BUILTIN_UINT128 1

namespace uint128_builtin {

// The builtin type stays inside this namespace: nothing else names it.
__extension__ typedef unsigned __int128 Native;

constexpr Native native(Uint128 v) { return (Native{v.hi} << 64) | v.lo; }
constexpr Uint128 halves(Native v) {
  return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)};
}

constexpr Uint128 mul_64x64(std::uint64_t a, std::uint64_t b) { return halves(Native{a} * b); }
constexpr Uint128 add(Uint128 x, Uint128 y) { return halves(native(x) + native(y)); }
constexpr Uint128 sub(Uint128 x, Uint128 y) { return halves(native(x) - native(y)); }
constexpr Uint128 shift_left(Uint128 v, int n) { return halves(native(v) << n); }
constexpr Uint128 shift_right(Uint128 v, int n) { return halves(native(v) >> n); }
constexpr Uint128 shift_right_jam(Uint128 v, int n) {
  const Native x = native(v);
  if (n == 0) return v;
  if (n >= 128) return {0, x != 0 ? 1u : 0u};
  const Native lost = x & ((Native{1} << n) - 1);
  return halves((x >> n) | (lost != 0 ? 1 : 0));
}
constexpr DivRem<std::uint64_t> div_128_by_64(Uint128 n, std::uint64_t d) {
  const auto q = static_cast<std::uint64_t>(native(n) / d);
  return {q, n.lo - q * d};  // the remainder is below d: its low half says it all
}

}  // namespace uint128_builtin

namespace uint128_chosen = uint128_builtin;
#else
namespace uint128_chosen = uint128_portable;
#endif

// The operations, with the preconditions given beside the portable forms.
using uint128_chosen::add;
using uint128_chosen::div_128_by_64;
using uint128_chosen::mul_64x64;
using uint128_chosen::shift_left;
using uint128_chosen::shift_right;
using uint128_chosen::shift_right_jam;
using uint128_chosen::sub;

// n / d with a 128-bit quotient: the high half divided first, its remainder
// carried into a 128-by-64 division of the rest. Precondition: d != 0.
constexpr DivRem<Uint128> div_rem(Uint128 n, std::uint64_t d) {
  const DivRem<std::uint64_t> low = div_128_by_64({n.hi % d, n.lo}, d);
  return {{n.hi / d, low.quotient}, low.remainder};
}

}  // namespace gauss::arith

#endif  // GAUSS_ARITH_UINT128_H_
