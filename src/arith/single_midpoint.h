// When a double may stand in for a 64-bit-significand value in its rounding
// to a single: the test the double fast paths share.
//
// A fast path forms d = round53(exact) where the integer route forms
// round64(exact) and then rounds that to a single. Every midpoint between
// two adjacent singles (and the overflow threshold 2^128 - 2^103) has at
// most 25 significant bits, so both precisions hold it, and both roundings
// are monotone: unless d is itself such a midpoint, d and round64(exact) lie
// strictly inside the same gap between midpoints, and float(d) is the
// nearest-even single of round64(exact). When d is a midpoint, round64(exact)
// may be that midpoint while exact is not (the double-rounding trap), or
// exact may lie just off it while the double cannot tell; the integer route
// decides.
#ifndef GAUSS_ARITH_SINGLE_MIDPOINT_H_
#define GAUSS_ARITH_SINGLE_MIDPOINT_H_

#include <bit>
#include <cstdint>

namespace gauss::arith {

// True when float(d) is the nearest-even single (overflow to infinity) of
// round64(exact), for d = round53(exact): d is finite and no midpoint of
// two adjacent singles. From 2^-126 on, a midpoint's 29 bits below a
// single's last place are exactly 1 then zeros; below it, where the
// singles are the subnormals' grid of multiples of 2^-149, the midpoints
// are the odd multiples of 2^-150, and below 2^-150 there are none. A NaN
// or an infinity is left to the integer route.
// Precondition: d is round53 of the value the integer route rounds to 64 bits.
inline bool single_rounding_decides(double d) {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t biased = (u >> 52) & 0x7FF;
  if (biased >= 1023 - 126) [[likely]] {
    const bool midpoint = (u & 0x1FFFFFFFu) == 0x10000000u;
    return biased < 0x7FF && !midpoint;
  }
  if (biased < 1023 - 150) return true;  // below 2^-150, or zero
  // 2^-150 is bit `place` of the significand, the implicit bit at 52.
  const auto place = static_cast<int>(1023 + 52 - 150 - biased);
  const std::uint64_t significand = (u & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const std::uint64_t below = (std::uint64_t{2} << place) - 1;
  return (significand & below) != (std::uint64_t{1} << place);
}

// The same for d off the exact value by less than 2 units of its last
// place (a product with a rounded factor, say, two roundings of relative
// error 2^-53 each): float(d) is the nearest-even single of round64(exact)
// when d is at least 2^-126 and below 2^127 and more than 4 units away from
// any single midpoint. Then exact lies more than 2 units away, on d's side,
// and round64(exact), within 2^-11 units of exact, lies there too.
// Precondition: d is finite and positive.
inline bool single_rounding_decides_near(double d) {
  const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t from_midpoint = (u & 0x1FFFFFFFu) - (0x10000000u - 4);  // wraps below
  const std::uint64_t biased = u >> 52;
  return from_midpoint > 8 && biased >= 1023 - 126 && biased < 1023 + 127;
}

}  // namespace gauss::arith

#endif  // GAUSS_ARITH_SINGLE_MIDPOINT_H_
