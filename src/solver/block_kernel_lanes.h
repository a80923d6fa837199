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
// large, is decided (its single may be an infinity, as on the x87). An
// infinite d comes only from an infinite entry of the row (a step that
// overflowed, or the system's own), since b*m is finite; then the exact
// result is that infinity too, and so is float(d). A NaN could come from a
// NaN in the row, the panel or the multipliers, or from an infinity times
// zero; the x87 has rules of its own for which NaN comes out, so blocks
// with a NaN in the row go to the scalar kernel, and so do panels and
// multipliers that are not all finite.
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
// lane_passed(least). Precondition: d is zero or a normal double.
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

// Whether a vector kernel may take the group at all: the panel has pivots,
// and they and every multiplier are finite.
inline bool vector_route_applies(const RowGroup& group, const PanelRows& panel) {
  if (panel.count < 1 || !panel.finite) return false;
  for (int r = 0; r < group.count; ++r) {
    for (int p = 0; p < panel.count; ++p) {
      if (!std::isfinite(group.multipliers[r][p])) return false;
    }
  }
  return true;
}

// A vector kernel's entry: the scalar kernel where the vector route does
// not apply, else Kernel::update_columns<R> for the group's R rows.
template <typename Kernel>
void by_group_size(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                   std::int64_t to) {
  if (!vector_route_applies(group, panel)) return update_block_scalar(group, panel, from, to);
  switch (group.count) {
    case 1: return Kernel::template update_columns<1>(group, panel, from, to);
    case 2: return Kernel::template update_columns<2>(group, panel, from, to);
    case 3: return Kernel::template update_columns<3>(group, panel, from, to);
    default: return Kernel::template update_columns<4>(group, panel, from, to);
  }
}

}  // namespace solver::lanes

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_LANES_H_
