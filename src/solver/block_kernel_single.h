// Block kernels in single-precision lanes: a block whose every step the
// exponents prove exact is taken by one fused multiply-add in single
// precision per entry and step, twice the lanes of a double vector; any
// other block goes to the kernel in double lanes of the same unit, so the
// bits are always those of the scalar kernel.
//
// Why one single fused multiply-add gives the x87's bits. Take finite
// singles a, b and m and the exact x = a - b*m. The x87 forms b*m exactly
// (48 bits), rounds x to a 64-bit significand and stores that rounded to a
// single: round24(round64(x)), both to nearest-even, the second with the
// subnormals' grid and overflow to an infinity. A single fused
// multiply-add fma(-b, m, a) is round24(x), one rounding under the same
// rules. Where x has a 64-bit significand, round64(x) = x and the two are
// the same bits. A zero x is +0 on both unless both terms are -0: the x87
// adds a and -(b*m), the fused form adds (-b)*m, a zero of the same sign,
// to a.
//
// When x has a 64-bit significand, the exponent fields tell. With Ea, Eb
// and Em the biased exponent fields (0 for zeros and subnormals), each
// operand is v = V 2^(Ev - 150) with an integer |V| <= 2^24 - 1 (for a
// field of 0, V is twice the subnormal's significand, or 0). So b*m = P
// 2^ep with ep = Eb + Em - 300 and |P| <= (2^24 - 1)^2 < 2^48 - 2^25 + 2,
// a = A 2^ea with ea = Ea - 150, and x = X 2^e for e = min(ea, ep) and an
// integer X, |X| <= |A| 2^(ea - e) + |P| 2^(ep - e). X has at most 64 bits
// where that bound is below 2^64. With s = Eb + Em - Ea, so that ep - ea =
// s - 150:
//  - for ep >= ea, |X| < 2^24 + (2^48 - 2^25 + 2) 2^(s - 150), below 2^64
//    up to s = 166;
//  - for ep < ea, |X| < (2^24 - 1) 2^(150 - s) + 2^48, below 2^64 from
//    s = 111 on.
// So the step is exact where
//     111 <= Eb + Em - Ea <= 166,
// integers compared per lane. Both ends are tight: one step outside, x
// may have 65 bits and round64(x) land on a midpoint of two singles that
// x is not on (the tests build such steps at s = 110 and s = 167). The
// exponents of x, from 2^-300 to below 2^129, lie well inside the x87's
// range. Zeros and subnormals need no case of their own: the bound holds
// for them as it is, and errs only on the safe side.
//
// Where every step of every lane of a block passes, the block's singles
// are the x87's: each step's a is the lane's own result of the step
// before, equal to the x87's by the same argument one step earlier. The
// lanes fold t = (bits(b) & F) + ((Em - 111) << 23) - (bits(a) & F),
// F = 0x7F800000, in 32-bit unsigned arithmetic, into a running maximum:
// with fields of at most 254 for b and m and 255 for a, s - 111 lies in
// [-366, 397], 397 << 23 < 2^32, and a negative value wraps to at least
// 2^32 - (366 << 23), far above 55 << 23, so t <= 55 << 23 exactly where
// the step passes.
//
// Infinities and NaNs: the kernels take a block in single lanes only where
// the panel and the multipliers are finite and the block's entries are
// finite when it is loaded. An entry can then become an infinity only by
// an overflow, the same on both units, and a later step leaves it as it
// is on both (an infinity less a finite product), whatever the test says.
//
// Outside the bound, x may need more than 64 bits, and where round64(x)
// lands on a midpoint of two singles that x is not on, the x87's result is
// not round24(x): x = 2 + 2^-23 + 2^-70, say, which the x87 rounds to 2
// (round64 gives the midpoint 2 + 2^-23, which ties to even) and a single
// rounding to 2 + 2^-22. Such steps, and every step of a block
// with one, go to the double lanes, whose tests decide each step.
//
// Like the double kernels, the single lanes assume rounding to nearest
// and no flush of subnormals, which the library's entry points see to.
#ifndef GAUSS_SOLVER_BLOCK_KERNEL_SINGLE_H_
#define GAUSS_SOLVER_BLOCK_KERNEL_SINGLE_H_

#include <bit>
#include <cstdint>

#include "solver/block_kernel.h"
#include "solver/block_kernel_lanes.h"

namespace gauss::solver::single_lanes {

constexpr std::uint32_t kField = 0x7F800000u;
constexpr std::uint32_t kLeast = 111;
constexpr std::uint32_t kLimit = (166 - kLeast) << 23;

// The multiplier's part of a lane's term: (Em - 111) << 23, modulo 2^32.
constexpr std::uint32_t multiplier_term(std::uint32_t m) { return (m & kField) - (kLeast << 23); }

// A lane's term for one step, as the kernels compute it; the step is
// exact where it is at most kLimit.
constexpr std::uint32_t lane_term(std::uint32_t a, std::uint32_t b, std::uint32_t term) {
  return (b & kField) + term - (a & kField);
}

// Whether the step a - b*m of finite singles is one a single fused
// multiply-add gives the x87's bits for, by the test the lanes make.
inline bool exact_in_single_lanes(float a, float b, float m) {
  return lane_term(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b),
                   multiplier_term(std::bit_cast<std::uint32_t>(m))) <= kLimit;
}

// Pivots a single-lane kernel takes in one call; a panel of more goes to
// the double lanes.
constexpr int kMostPivots = 64;

// A group's multipliers as singles, and their terms, made once per call.
template <int R>
struct Multipliers {
  float m[R][kMostPivots];
  std::uint32_t term[R][kMostPivots];
  Multipliers(const RowGroup& group, int count) {
    for (int r = 0; r < R; ++r) {
      for (int p = 0; p < count; ++p) {
        m[r][p] = static_cast<float>(group.multipliers[r][p]);  // exact: a single
        term[r][p] = multiplier_term(std::bit_cast<std::uint32_t>(m[r][p]));
      }
    }
  }
};

// Counting off, for the kernels' own entries.
struct NoShare {
  void add(std::int64_t, std::int64_t) {}
};
// Counting on: the kernels' counted entries.
struct Counting {
  SingleLaneShare& share;
  void add(std::int64_t single, std::int64_t all) {
    share.single += single;
    share.all += all;
  }
};

// The blocks of [from, to) for a group of R rows: Kernel::block<R> takes
// the block at j (as wide as it takes, within to) in single lanes and
// returns the columns it stored, 0 where it gave the block up; from then
// on the rest of the range goes to Kernel::doubles, the kernel in double
// lanes, as does a range the single lanes cannot take at all.
// Precondition: from and to are multiples of 16, as every block's width.
template <typename Kernel, int R, typename Share>
void update_blocks(const RowGroup& group, const PanelRows& panel, std::int64_t from,
                   std::int64_t to, Share share) {
  const Multipliers<R> multipliers(group, panel.count);
  std::int64_t j = from;
  while (j < to) {
    const std::int64_t stored = Kernel::template block<R>(group, panel, multipliers, j, to);
    if (stored == 0) break;
    j += stored;
  }
  share.add(R * (j - from) * panel.count, R * (to - from) * panel.count);
  if (j < to) Kernel::doubles(group, panel, j, to);
}

// A single-lane kernel's entry: its blocks where the single lanes may take
// them, else the double lanes.
template <typename Kernel, typename Share>
void update(const RowGroup& group, const PanelRows& panel, std::int64_t from, std::int64_t to,
            Share share) {
  if (panel.singles == nullptr || panel.count < 1 || panel.count > kMostPivots ||
      lanes::vector_route(group, panel) != lanes::Route::kFinite) {
    share.add(0, group.count * (to - from) * panel.count);
    return Kernel::doubles(group, panel, from, to);
  }
  switch (group.count) {
    case 1: return update_blocks<Kernel, 1>(group, panel, from, to, share);
    case 2: return update_blocks<Kernel, 2>(group, panel, from, to, share);
    case 3: return update_blocks<Kernel, 3>(group, panel, from, to, share);
    default: return update_blocks<Kernel, 4>(group, panel, from, to, share);
  }
}

}  // namespace gauss::solver::single_lanes

#endif  // GAUSS_SOLVER_BLOCK_KERNEL_SINGLE_H_
