// What the vector kernels share: the tests that a block of double lanes gave
// the x87 results, each folded over the panel's steps, and the walk over a
// group's blocks that picks among them.
//
// A lane holds a single widened to double. One step is d = fma(-b, m, a) =
// round53(a - b*m) (the product of two singles is exact), then a = the
// single nearest d, widened again. float(d) is the x87 result whenever
// arith::single_rounding_decides(d) holds: d is no midpoint of two adjacent
// singles (nor 2^128 - 2^103, where singles overflow). Three tests tell it,
// each for a whole block at once (see Test below); the pattern test comes
// first: d is zero, or its biased exponent is 897 (2^-126) or more, and its
// 29 bits below a single's last place are not exactly 1 then zeros (a
// midpoint).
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
// The pattern test does not look at the top of the range: a finite d, however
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
// NaN lane stays one through every later step, on either unit). The pattern
// test passes infinities and NaNs: both have a low half of zero. Blocks
// with any other NaN go to the scalar kernel.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_LANES_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_LANES_H_

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "solver/block_kernel.h"

namespace gauss::solver::lanes {

constexpr std::uint64_t kKeep = 0x7FFFFFFF1FFFFFFFu;
constexpr std::uint64_t kMidpoint = 0x10000000u;
// Per 64-bit lane: the low half must stay at least 1, the high half at
// least 897 << 20.
constexpr std::uint64_t kFloor = (std::uint64_t{897} << 52) | 1u;
// The exponent field of a double, and the least normal single.
constexpr std::uint64_t kExponent = 0x7FF0000000000000u;
constexpr double kSmallestNormal = 0x1p-126;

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

// The other two tests look at r = d - s, where s = float(d) is the single
// the step stores, and pass NaNs in r (d infinite or a NaN) over, as the
// pattern test passes those lanes.
//
// Around |d|, in [2^E, 2^(E+1)), the singles lie a gap G apart, G =
// max(2^E, 2^-126) 2^-23 (the subnormals' grid below 2^-126), ends
// included, and s is the nearest of them: |r| <= G/2, and |r| = G/2
// exactly when d is a midpoint, where r = +-G/2 is a power of two the
// subtraction gives exactly (a rounding of r elsewhere is monotone and can
// only reach G/2, never pass it). Where d is 2^128 - 2^103 or beyond, s is
// an infinity and r infinite.
//  - The residue test: |r| < 2^-150 at every step. G/2 is never below
//    2^-150, nor is an infinite r, so no step was a midpoint. It passes
//    every result below 2^-126 but the midpoints (there G/2 = 2^-150), and
//    results that are singles exactly, zeros among them; an inexact result
//    from 2^-126 on only where it lies that near its single. As cheap as
//    the pattern test (on NEON, an operation less).
//  - The full test: |r| 2^24 < max(h, 2^-126) at every step, h being |d|
//    with its significand cleared (2^E): |r| < G/2, exactly the steps that
//    are decided, but for those whose single overflows (a step the pattern
//    test passes). It costs most, and serves the blocks the other two both
//    give up on; it also tells which of them would have passed.
enum class Test { kPattern, kResidue, kFull };

// The residue test and the full test for one lane, as each vector kernel
// computes them lane by lane: residue_step is the running maximum of |r|
// (NaNs passed over) and the lane passed the residue test when
// residue_passed of it; full_step tells whether one step passed the full
// test. Precondition: d is zero, a normal double, an infinity or a NaN.
inline double residue_step(double largest, double d) {
  const double r = std::fabs(d - static_cast<double>(static_cast<float>(d)));
  return r > largest ? r : largest;
}
constexpr double kResidueBound = 0x1p-150;
constexpr bool residue_passed(double largest) { return largest < kResidueBound; }
inline bool full_step(double d) {
  const double r = std::fabs(d - static_cast<double>(static_cast<float>(d)));
  const double h = std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) & kExponent);
  return !(r * 0x1p24 >= std::max(h, kSmallestNormal));
}

// What a kernel's pass over one block gives: whether it stored the block,
// and the test to start the next block with.
struct Outcome {
  bool stored;
  Test next;
};

// A pass of test kTest, from whether it found the pattern, residue and
// full tests passed (passed[0], [1], [2]; false for those it does not
// fold). The full pass stores the block where the pattern test passed too:
// the steps it rejects then are those whose single overflows, which the
// pattern test decides. Where both cheap tests passed, the next block
// starts with the pattern test, the one for the ordinary range.
template <Test kTest>
constexpr Outcome outcome(const bool (&passed)[3]) {
  if constexpr (kTest == Test::kFull) {
    return {passed[0] || passed[2], passed[0]   ? Test::kPattern
                                    : passed[1] ? Test::kResidue
                                                : Test::kFull};
  } else {
    return {passed[static_cast<int>(kTest)], kTest};
  }
}

// One block at column j through Kernel::update_block<R, test, kSpecials>
// (the block in registers, stored if its test passed): the test that
// served the block before (test, updated here), else the full test, else
// the scalar kernel. Padding times a multiplier that is not finite would
// not stay zero: with kSpecials, the scalar kernel takes a block that
// reaches it. A kernel with wide blocks names Kernel::Halves, blocks of
// half the width, which take a wide block's halves before the scalar
// kernel does: only what they give up on, or the part reaching padding,
// goes to it.
template <typename Kernel, int R, bool kSpecials>
void update_one_block(const RowGroup& group, const PanelRows& panel, std::int64_t j, Test& test) {
  constexpr bool kHalves = requires { typename Kernel::Halves; };
  if (!(kSpecials && j + Kernel::kBlockColumns > panel.columns)) {
    if (test == Test::kPattern &&
        Kernel::template update_block<R, Test::kPattern, kSpecials>(group, panel, j).stored) {
      return;
    }
    if (test == Test::kResidue &&
        Kernel::template update_block<R, Test::kResidue, kSpecials>(group, panel, j).stored) {
      return;
    }
    // The full pass takes default NaNs in the rows whatever the route.
    const Outcome full = Kernel::template update_block<R, Test::kFull, true>(group, panel, j);
    test = full.next;
    if (full.stored) return;
  }
  if constexpr (kHalves) {
    using Halves = typename Kernel::Halves;
    update_one_block<Halves, R, kSpecials>(group, panel, j, test);
    update_one_block<Halves, R, kSpecials>(group, panel, j + Halves::kBlockColumns, test);
  } else {
    update_block_scalar(group, panel, j, j + Kernel::kBlockColumns);
  }
}

// Blocks [j, to) of the group's R rows, each by update_one_block, while a
// block of Kernel's width fits; its halves take the rest.
// Precondition: Kernel's narrowest blocks divide to - j.
template <typename Kernel, int R, bool kSpecials>
void update_run(const RowGroup& group, const PanelRows& panel, std::int64_t j, std::int64_t to,
                Test& test) {
  for (; j + Kernel::kBlockColumns <= to; j += Kernel::kBlockColumns) {
    update_one_block<Kernel, R, kSpecials>(group, panel, j, test);
  }
  if constexpr (requires { typename Kernel::Halves; }) {
    update_run<typename Kernel::Halves, R, kSpecials>(group, panel, j, to, test);
  }
}

// The blocks of the group's R rows in [from, to); the first block starts
// with the test its first entry's range suggests. Runs of blocks in one
// range so take one cheap pass each; the first block of a run in the other
// range costs a pass more.
template <typename Kernel, int R, bool kSpecials>
void update_blocks(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                   std::int64_t to) {
  if (from >= to) return;
  const float first = std::fabs(group.rows[0][from]);
  Test test = first != 0.0f && first < 0x1p-126f ? Test::kResidue : Test::kPattern;
  update_run<Kernel, R, kSpecials>(group, panel, from, to, test);
}

// update_blocks for the group's R rows.
template <typename Kernel, bool kSpecials>
void by_rows(const RowGroup& group, const PanelRows& panel, std::int64_t from, std::int64_t to) {
  switch (group.count) {
    case 1: return update_blocks<Kernel, 1, kSpecials>(group, panel, from, to);
    case 2: return update_blocks<Kernel, 2, kSpecials>(group, panel, from, to);
    case 3: return update_blocks<Kernel, 3, kSpecials>(group, panel, from, to);
    default: return update_blocks<Kernel, 4, kSpecials>(group, panel, from, to);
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

// Whether every multiplier of the group is finite, in one pass without
// branches (most groups' are): an exponent field of all ones, and only
// that, carries into the sign bit when one is added to it.
inline bool finite_multipliers(const RowGroup& group, int count) {
  constexpr std::uint64_t kExponentUnit = std::uint64_t{1} << 52;
  std::uint64_t carried = 0;
  for (int r = 0; r < group.count; ++r) {
    for (int p = 0; p < count; ++p) {
      carried |= (std::bit_cast<std::uint64_t>(group.multipliers[r][p]) & kExponent) + kExponentUnit;
    }
  }
  return carried >> 63 == 0;
}

inline Route vector_route(const RowGroup& group, const PanelRows& panel) {
  if (panel.count < 1 || !(panel.finite || panel.default_nans)) return Route::kScalar;
  if (finite_multipliers(group, panel.count)) {
    return panel.finite ? Route::kFinite : Route::kSpecials;
  }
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

}  // namespace gauss::solver::lanes

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_LANES_H_
