// Doubles at the edges of the tests that decide when a double's rounding to
// a single is the x87 result: 2^-126 and its neighbours, the binade below
// it and 2^-150 (subnormal singles, whose midpoints lie off the normal
// pattern), a midpoint of two singles and its neighbours out to the 4-unit margin, the
// top of the range, zeros and the specials. Each with what the tests of
// arith/single_midpoint.h and of the vector kernels' lanes must answer,
// worked out by hand from the binary expansion.
#ifndef GAUSS_TESTS_SUPPORT_EDGE_DOUBLES_H_
#define GAUSS_TESTS_SUPPORT_EDGE_DOUBLES_H_

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace gauss::testing_support {

struct EdgeDouble {
  const char* what;
  double d;
  bool decides;              // single_rounding_decides
  std::optional<bool> near;  // single_rounding_decides_near, where d is finite and positive
  bool lane;                 // the lanes' pattern test passes (d is never a subnormal double)
  bool midpoint;             // a midpoint of two adjacent singles: its own neighbours round apart
  bool residue;  // within 2^-150 of its single, or a NaN or an infinity (the residue test)
  bool full;     // nearer its single than half the singles' gap there, or a NaN or an infinity
};

// d moved by `units` of its last place (within its binade).
inline double units_off(double d, std::int64_t units) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(
      static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(d)) + units));
}

inline std::span<const EdgeDouble> edge_doubles() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double mid = 0x1.000001p0;  // 1 + 2^-24, between 1 and 1 + 2^-23
  static const EdgeDouble table[] = {
      {"+0", 0.0, true, std::nullopt, true, false, true, true},
      {"-0", -0.0, true, std::nullopt, true, false, true, true},
      {"1", 1.0, true, true, true, false, true, true},
      {"-3", -3.0, true, std::nullopt, true, false, true, true},
      // Its low half is zero: the lane test's subtraction borrows from the
      // high half, which then lies below the floor. The lane gives up on
      // [2^-126, 2^-126 (1 + 2^-20)): a loss of speed only.
      {"2^-126", 0x1p-126, true, true, false, false, true, true},
      {"-2^-126", -0x1p-126, true, std::nullopt, false, false, true, true},
      {"2^-126 plus a unit", units_off(0x1p-126, 1), true, true, false, false, true, true},
      {"2^-126 (1 + 2^-20)", 0x1.00001p-126, true, true, true, false, true, true},
      {"2^-126 less a unit", units_off(0x1p-126, -1), true, false, false, false, true, true},
      // (2^23 + 2^22 + 1/2) 2^-149, between two subnormals in the top
      // subnormal binade; its low 29 bits are zero, so only the range
      // tells it from a decided value.
      {"a midpoint of subnormals near 2^-126", 0x1.800002p-127, false, false, false, true, false,
       false},
      {"-(a midpoint of subnormals near 2^-126)", -0x1.800002p-127, false, std::nullopt, false,
       true, false, false},
      {"3 2^-150, a midpoint of the least subnormals", 0x1.8p-149, false, false, false, true, false,
       false},
      {"2^-127", 0x1p-127, true, false, false, false, true, true},
      {"2^-150, between 0 and the least subnormal", 0x1p-150, false, false, false, true, false,
       false},
      {"-2^-150", -0x1p-150, false, std::nullopt, false, true, false, false},
      {"2^-150 plus a unit", units_off(0x1p-150, 1), true, false, false, false, true, true},
      {"2^-150 less a unit", units_off(0x1p-150, -1), true, false, false, false, true, true},
      {"2^-298, the least magnitude met", 0x1p-298, true, false, false, false, true, true},
      {"1 + 2^-24, a midpoint", mid, false, false, false, true, false, false},
      {"-(1 + 2^-24)", -mid, false, std::nullopt, false, true, false, false},
      {"the midpoint plus a unit", units_off(mid, 1), true, false, true, false, false, true},
      {"the midpoint less a unit", units_off(mid, -1), true, false, true, false, false, true},
      {"the midpoint plus 4 units", units_off(mid, 4), true, false, true, false, false, true},
      {"the midpoint less 4 units", units_off(mid, -4), true, false, true, false, false, true},
      {"the midpoint plus 5 units", units_off(mid, 5), true, true, true, false, false, true},
      {"the midpoint less 5 units", units_off(mid, -5), true, true, true, false, false, true},
      {"2 - 2^-24, a midpoint below a binade's end", 0x1.ffffffp0, false, false, false, true, false,
       false},
      {"2^127 less a unit", units_off(0x1p127, -1), true, true, true, false, false, true},
      {"2^127", 0x1p127, true, false, true, false, true, true},
      {"the largest single", 0x1.fffffep127, true, false, true, false, true, true},
      {"2^128 - 2^103, where singles overflow", 0x1.ffffffp127, false, false, false, true, false,
       false},
      {"the largest double", std::numeric_limits<double>::max(), true, false, true, false, false,
       false},
      // Neither is decided by its double. An infinite lane passes: its
      // row entry was that infinity, as the exact result is; a NaN lane
      // passes too, as the kernels keep NaN out before they start.
      {"+inf", inf, false, std::nullopt, true, false, true, true},
      {"-inf", -inf, false, std::nullopt, true, false, true, true},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), false, std::nullopt, true, false, true,
       true},
  };
  return table;
}

}  // namespace gauss::testing_support

#endif  // GAUSS_TESTS_SUPPORT_EDGE_DOUBLES_H_
