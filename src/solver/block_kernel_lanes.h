// What the vector kernels share: the test that a block of double lanes gave
// the x87 results, folded into one running minimum.
//
// A lane holds a single widened to double. One step is d = fma(-b, m, a) =
// round53(a - b*m) (the product of two singles is exact), then a = the
// single nearest d, widened again. float(d) is the x87 result whenever
// arith::single_rounding_decides(d) holds. The lanes test the part of it
// that costs least: d is zero, or its biased exponent is 897 (2^-126) or
// more, and its 29 bits below a single's last place are not exactly 1 then
// zeros (a midpoint).
//
// With u the bits of d, t = (u & kKeep) - kMidpoint (64-bit) has
//  - a low half of zero exactly when d is a midpoint (the low half of
//    u & kKeep is those 29 bits; kMidpoint is the midpoint pattern);
//  - a high half below 897 << 20 whenever d is nonzero with a biased
//    exponent below 897 (the high half is |d|'s, less one where the low
//    half borrows, which can only take a lane further below);
//  - for d = +-0, the difference wraps to all ones in the high half and
//    0xF0000000 in the low half, which passes: zero is decided.
// Every nonzero d is at least 2^-298 in magnitude, so its high half is
// never zero and only zero wraps. A lane whose running minimum (unsigned,
// per 32-bit half) keeps its low half nonzero and its high half at or above
// 897 << 20 had every step decided, so the stored singles are the x87
// results.
//
// The test does not look at the top of the range: a finite d, however
// large, is decided (its single may be an infinity, as on the x87). The
// product of two singles never overflows a double, nor does the sum of
// finite values, so d is infinite exactly where the x87's result is, with
// the same sign: an infinite operand that meets no invalid operation. And
// d is a NaN exactly where the x87's result is: a NaN operand, an infinity
// times zero, or the difference of infinities of one sign. Which NaN comes
// out follows the x87's rules (src/arith), not a vector unit's; but where
// every NaN that enters is the default NaN, every NaN that comes out is
// that one too, since an invalid operation gives it. So where the panel
// and the multipliers are not all finite, the vector route still serves
// blocks whose NaNs, in the rows, the panel and the multipliers, are all
// the default one, and writes that NaN wherever a lane ends as a NaN (a
// NaN lane stays one through every later step, on either unit). The lane
// test passes infinities and NaNs: both have a low half of zero. Blocks
// with any other NaN go to the scalar kernel.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_LANES_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_LANES_H_

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "solver/block_kernel.h"

namespace solver::lanes {

constexpr std::uint64_t kKeep = 0x7FFFFFFF1FFFFFFFu;
constexpr std::uint64_t kMidpoint = 0x10000000u;
// Per 64-bit lane: the low half must stay at least 1, the high half at
// least 897 << 20.
constexpr std::uint64_t kFloor = (std::uint64_t{897} << 52) | 1u;

// The test for one lane, as each vector kernel computes it lane by lane in
// its registers: every step's d folded into the lane's running minimum,
// which starts at kUntouched; the lane's steps were decided when
// lane_passed(least). Precondition: d is zero, a normal double, an
// infinity or a NaN without payload below a single's.
constexpr std::uint64_t kUntouched = ~std::uint64_t{0};
inline std::uint64_t fold_lane(std::uint64_t least, double d) {
  const std::uint64_t t = (std::bit_cast<std::uint64_t>(d) & kKeep) - kMidpoint;
  const std::uint64_t high = std::min(least >> 32, t >> 32);
  const std::uint64_t low = std::min(least & 0xFFFFFFFFu, t & 0xFFFFFFFFu);
  return (high << 32) | low;
}
constexpr bool lane_passed(std::uint64_t least) {
  return (least >> 32) >= (kFloor >> 32) && (least & 0xFFFFFFFFu) >= (kFloor & 0xFFFFFFFFu);
}

// Kernel::update_columns<R, kSpecials> for the group's R rows.
template <typename Kernel, bool kSpecials>
void by_rows(const RowGroup& group, const PanelRows& panel, std::int64_t from, std::int64_t to) {
  switch (group.count) {
    case 1: return Kernel::template update_columns<1, kSpecials>(group, panel, from, to);
    case 2: return Kernel::template update_columns<2, kSpecials>(group, panel, from, to);
    case 3: return Kernel::template update_columns<3, kSpecials>(group, panel, from, to);
    default: return Kernel::template update_columns<4, kSpecials>(group, panel, from, to);
  }
}

// The x87's default NaN widened to double.
constexpr std::uint64_t kWideDefaultNaN = 0xFFF8000000000000u;

// How a vector kernel may take a group.
enum class Route {
  kScalar,    // a NaN other than the default one in the panel or the multipliers
  kFinite,    // the panel and the multipliers finite
  kSpecials,  // infinities or default NaNs among them
};

inline Route vector_route(const RowGroup& group, const PanelRows& panel) {
  if (panel.count < 1 || !(panel.finite || panel.default_nans)) return Route::kScalar;
  bool finite = panel.finite;
  for (int r = 0; r < group.count; ++r) {
    for (int p = 0; p < panel.count; ++p) {
      const double m = group.multipliers[r][p];
      if (std::isfinite(m)) continue;
      if (std::isnan(m) && std::bit_cast<std::uint64_t>(m) != kWideDefaultNaN) {
        return Route::kScalar;
      }
      finite = false;
    }
  }
  return finite ? Route::kFinite : Route::kSpecials;
}

// A vector kernel's entry: the scalar kernel where the vector route does
// not apply, else the vector route that does.
template <typename Kernel>
void by_group_size(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                   std::int64_t to) {
  switch (vector_route(group, panel)) {
    case Route::kScalar: return update_block_scalar(group, panel, from, to);
    case Route::kFinite: return by_rows<Kernel, false>(group, panel, from, to);
    case Route::kSpecials: return by_rows<Kernel, true>(group, panel, from, to);
  }
}

}  // namespace solver::lanes

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_LANES_H_
