// The exponent test of the single lanes against the x87 unit and exact
// rounding (GMP): inside the window [111, 166] every step is a single
// rounding of the exact value, at its edges too, for subnormal operands,
// products and results, overflow and zeros; one step outside either edge,
// steps built to land round64 on a midpoint show the window cannot be
// wider. Then the kernels with single lanes on blocks at the window's
// edges: they take them in single lanes, and give them up, one lane
// outside, with the x87's bits either way.
#include "solver/block_kernel_single.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "support/bits.h"
#include "support/gmp_rounding.h"
#include "support/x87_reference.h"

namespace gauss {

namespace {

using solver::single_lanes::exact_in_single_lanes;
using testing_support::bits;
using testing_support::single;

// s = Eb + Em - Ea, from the fields.
int window_sum(float a, float b, float m) {
  const auto field = [](float v) { return static_cast<int>(bits(v) >> 23 & 0xFF); };
  return field(b) + field(m) - field(a);
}

// The x87's a - b*m: the unit where there is one, else the expression form.
float x87_step(float a, float b, float m) {
#ifdef GAUSS_HAVE_X87
  return testing_support::x87_sub_mul(a, b, m);
#else
  return arith::ext_sub_mul(a, b, m);
#endif
}

#ifdef GAUSS_HAVE_GMP
using testing_support::Q;
// The single nearest a - b*m, one rounding: what a single fused
// multiply-add gives; and the x87's two roundings, from exact arithmetic.
std::uint32_t fused(float a, float b, float m) {
  return testing_support::round_single_bits(Q(a) - Q(b) * Q(m));
}
std::uint32_t rounded_twice(float a, float b, float m) {
  return testing_support::round_single_bits(testing_support::round64(Q(a) - Q(b) * Q(m)));
}
#endif

// A finite single with biased exponent field e (1 to 254) and a random
// significand and sign, or a subnormal for e = 0.
float with_field(std::mt19937_64& rng, int e) {
  const auto sign = static_cast<std::uint32_t>(rng() & 1) << 31;
  auto significand = static_cast<std::uint32_t>(rng() & 0x7FFFFF);
  if (e == 0 && significand == 0) significand = 1;
  return single(sign | static_cast<std::uint32_t>(e) << 23 | significand);
}

// Steps with every s of the window and just outside it, at fields of a
// across the range (subnormal a included): inside, the x87's result is the
// single rounding, bit for bit.
TEST(SingleLanes, InsideTheWindowTheX87RoundsOnce) {
  std::mt19937_64 rng(20270103);
  int inside = 0;
  for (const int s : {109, 110, 111, 112, 130, 150, 165, 166, 167, 168}) {
    for (const int ea : {0, 1, 20, 100, 127, 160, 200, 254}) {
      for (int trial = 0; trial < 300; ++trial) {
        // Split Eb + Em = s + ea into two fields from 0 to 254.
        const int sum = s + ea;
        const int low = std::max(0, sum - 254), high = std::min(254, sum);
        if (low > high) continue;
        const int eb = low + static_cast<int>(rng() % static_cast<std::uint64_t>(high - low + 1));
        const float a = with_field(rng, ea), b = with_field(rng, eb), m = with_field(rng, sum - eb);
        ASSERT_EQ(window_sum(a, b, m), s);
        const bool exact = exact_in_single_lanes(a, b, m);
        ASSERT_EQ(exact, s >= 111 && s <= 166) << s;
        if (!exact) continue;
        ++inside;
        const float got = x87_step(a, b, m);
        SCOPED_TRACE(testing::Message() << "s " << s << std::hex << " a " << bits(a) << " b "
                                        << bits(b) << " m " << bits(m));
#ifdef GAUSS_HAVE_GMP
        if (got != 0.0f) {
          EXPECT_EQ(fused(a, b, m), bits(got));
          EXPECT_EQ(rounded_twice(a, b, m), bits(got));
        }
#else
        (void)got;  // no exact rounding here (a host's fmaf may round twice)
#endif
      }
    }
  }
  EXPECT_GT(inside, 10000);
}

// Zeros, subnormal products and results, and overflow, inside the window.
TEST(SingleLanes, ZerosSubnormalsAndOverflow) {
  struct Case {
    const char* what;
    float a, b, m;
  };
  const Case cases[] = {
      {"-0 less +0 * m", -0.0f, 0.0f, 0x1p-10f},   // -0 + -0
      {"-0 less -0 * m", -0.0f, -0.0f, 0x1p-10f},  // -0 + +0
      {"+0 less +0 * m", 0.0f, 0.0f, 0x1p-10f},
      {"a less itself", 1.5f, 3.0f, 0.5f},
      {"-a less -itself", -1.5f, 3.0f, -0.5f},
      {"subnormal a, subnormal result", 0x1.4p-140f, 0x1.8p-70f, 0x1.2p-71f},
      {"subnormal a, result below 2^-126 by cancellation", 0x1p-126f, 0x1.fffffep-64f, 0x1p-63f},
      {"subnormal a and b", 0x1p-145f, 0x1p-140f, 0x1.8p-1f},
      {"product of subnormal size on a normal a", 0x1.000002p-120f, 0x1.8p-67f, 0x1.1p-67f},
      {"overflow to +infinity", 0x1p100f, 0x1.8p64f, -0x1.8p64f},
      {"overflow to -infinity", -0x1p100f, 0x1.8p64f, 0x1.8p64f},
      {"just below the overflow", 0x1p100f, 0x1.fffffep63f, -0x1.fffffcp63f},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(exact_in_single_lanes(c.a, c.b, c.m))
        << c.what << ": s " << window_sum(c.a, c.b, c.m);
    const float got = x87_step(c.a, c.b, c.m);
#ifdef GAUSS_HAVE_GMP
    if (got != 0.0f) {
      EXPECT_EQ(fused(c.a, c.b, c.m), bits(got)) << c.what;
      EXPECT_EQ(rounded_twice(c.a, c.b, c.m), bits(got)) << c.what;
    }
#endif
    // Zeros by the sign rule of a sum: -0 only where both terms are -0.
    if (got == 0.0f) {
      const bool both_negative = std::signbit(c.a) && std::signbit(c.b) == std::signbit(c.m);
      EXPECT_EQ(std::signbit(got), both_negative && (c.b == 0.0f || c.m == 0.0f)) << c.what;
    }
  }
}

// A step one outside the window that the x87 rounds twice onto a midpoint
// and away from the single rounding: built from B*M, B and M integers of
// 24 bits, by inverses modulo powers of two. `twice` is the x87's result,
// `once` the single nearest the exact value, both worked out below.
struct Outside {
  float a, b, m;
  float twice, once;
};

// Newton's iteration for 1 / u modulo 2^64, for an odd u.
std::uint64_t inverse(std::uint64_t u) {
  std::uint64_t x = u;
  for (int i = 0; i < 6; ++i) x *= 2 - u * x;
  return x;
}

// s = 110: a = (2^24 - 1) 2^-23, just below 2, less b*m = -B M 2^-63 with
// B M = q 2^41 + 1, q odd: x = 2^-23 (2^24 + 2q - 1 + 2^-40) has 65 bits,
// the last the 64-bit rounding's tie, which goes (to even) to the midpoint
// 2^-23 (2^24 + 2q - 1); that ties to 2 + (q - 1) 2^-22, whose significand
// 2^23 + q - 1 is even, where x itself is nearest 2 + q 2^-22.
Outside below_the_window() {
  for (std::uint64_t b = (1u << 23) + 1;; b += 2) {
    const std::uint64_t m = inverse(b) & ((std::uint64_t{1} << 41) - 1);
    if (m < (1u << 23) || m >= (1u << 24)) continue;
    const std::uint64_t q = (b * m) >> 41;
    if (q % 2 == 0) continue;
    const auto fq = static_cast<float>(q);
    return {std::ldexp(static_cast<float>((1u << 24) - 1), -23),
            std::ldexp(static_cast<float>(b), -40), -std::ldexp(static_cast<float>(m), -23),
            2.0f + (fq - 1.0f) * 0x1p-22f, 2.0f + fq * 0x1p-22f};
  }
}

// s = 167: a = A 2^-23 with A = 2^23 + 2^17 j + 1, less b*m = -B M 2^-6
// with B M = c modulo 2^24, c = 2^23 - 2^6 - j, and B M >= 2^47: x =
// 2^-23 X, X = B M 2^17 + A, 2^64 <= X < 2^65, and X = 2^40 + 1 modulo
// 2^41. Its 64-bit rounding ties (to even) down to the midpoint X - 1 of
// the singles 2^-23 (X - 1 -+ 2^40) = 2^18 k and 2^18 (k + 1), k = (B M -
// 2^23 + 2^6 + j) / 2^24; for an even k the midpoint ties down to 2^18 k,
// where x is nearest 2^18 (k + 1).
Outside above_the_window() {
  for (std::uint64_t j = 0;; ++j) {
    const std::uint64_t a = (1u << 23) + (j << 17) + 1;
    const std::uint64_t c = (1u << 23) - 64 - j;
    for (std::uint64_t b = (1u << 23) + 1; b < (1u << 24); b += 2) {
      const std::uint64_t m = c * inverse(b) & 0xFFFFFF;
      if (m < (1u << 23) || b * m < (std::uint64_t{1} << 47)) continue;
      const std::uint64_t k = (b * m - (1u << 23) + 64 + j) >> 24;
      if (k % 2 != 0) continue;
      return {std::ldexp(static_cast<float>(a), -23), std::ldexp(static_cast<float>(b), -23),
              -std::ldexp(static_cast<float>(m), 17), std::ldexp(static_cast<float>(k), 18),
              std::ldexp(static_cast<float>(k + 1), 18)};
    }
  }
}

TEST(SingleLanes, OneOutsideTheWindowTheX87MayRoundTwice) {
  const Outside cases[] = {below_the_window(), above_the_window()};
  const int sums[] = {110, 167};
  for (int i = 0; i < 2; ++i) {
    const Outside& o = cases[i];
    SCOPED_TRACE(testing::Message() << "s " << sums[i] << std::hex << " a " << bits(o.a) << " b "
                                    << bits(o.b) << " m " << bits(o.m));
    ASSERT_EQ(window_sum(o.a, o.b, o.m), sums[i]);
    EXPECT_FALSE(exact_in_single_lanes(o.a, o.b, o.m));
    EXPECT_NE(bits(o.twice), bits(o.once));
    EXPECT_EQ(bits(x87_step(o.a, o.b, o.m)), bits(o.twice));
#ifdef GAUSS_HAVE_GMP
    EXPECT_EQ(rounded_twice(o.a, o.b, o.m), bits(o.twice));
    EXPECT_EQ(fused(o.a, o.b, o.m), bits(o.once));
#endif
  }
}

// A block of kRows equations over kWidth columns and a panel of `pivots`.
constexpr int kRows = solver::kGroupRows;
constexpr std::int64_t kWidth = 64;
constexpr int kMostPivots = 8;

struct Block {
  alignas(64) float rows[kRows][kWidth];
  alignas(64) float singles[kMostPivots][kWidth];
  alignas(64) double panel[kMostPivots][kWidth];
  double multipliers[kRows][kMostPivots];
  int pivots;
};

// Every step at s = 111, the lower edge: a and b in [1, 2) (fields 127),
// m in [2^-16, 2^-15) (111), a few steps, so that every a stays in [1, 2).
// Or, with `upper`, the first step at s = 166 and the later ones inside:
// a in [1, 2), b in [2^20, 2^21) (147) and m in [2^19, 2^20) (146) at the
// first pivot, then m in [2^23, 2^24) (150), each step's product far above
// the entry before it: a field of 166 to 168, then 170 to 172.
Block edge_block(std::uint64_t seed, bool upper, int pivots) {
  std::mt19937_64 rng(seed);
  Block k{};
  k.pivots = pivots;
  const auto value = [&](int field) {
    const float v = with_field(rng, field);
    return field == 127 ? std::copysign(1.25f + std::fmod(std::abs(v), 0.5f), v) : v;
  };
  for (auto& row : k.rows) {
    for (float& v : row) v = value(127);
  }
  for (int p = 0; p < pivots; ++p) {
    for (std::int64_t j = 0; j < kWidth; ++j) {
      k.singles[p][j] = value(upper ? 147 : 127);
      k.panel[p][j] = k.singles[p][j];
    }
    for (auto& m : k.multipliers) m[p] = value(upper ? (p == 0 ? 146 : 150) : 111);
  }
  return k;
}

// The x87's steps, entry by entry, against a kernel's; returns the
// kernel's share in single lanes.
solver::SingleLaneShare expect_x87_bits(const Block& input, const solver::NamedKernel& kernel,
                                        const std::string& what) {
  Block want = input;
  for (int r = 0; r < kRows; ++r) {
    for (int p = 0; p < input.pivots; ++p) {
      for (std::int64_t j = 0; j < kWidth; ++j) {
        want.rows[r][j] = x87_step(want.rows[r][j], input.singles[p][j],
                                   static_cast<float>(input.multipliers[r][p]));
      }
    }
  }
  Block got = input;
  solver::RowGroup group{};
  group.count = kRows;
  for (int r = 0; r < kRows; ++r) {
    group.rows[r] = got.rows[r];
    group.multipliers[r] = got.multipliers[r];
  }
  solver::SingleLaneShare share;
  kernel.kernel.counted(group,
                        {&got.panel[0][0], kWidth, input.pivots, true, kWidth, true,
                         &got.singles[0][0], kWidth},
                        0, kWidth, share);
  for (int r = 0; r < kRows; ++r) {
    for (std::int64_t j = 0; j < kWidth; ++j) {
      EXPECT_EQ(bits(got.rows[r][j]), bits(want.rows[r][j]))
          << what << ", " << kernel.name << ", row " << r << ", column " << j;
    }
  }
  return share;
}

std::vector<solver::NamedKernel> single_lane_kernels() {
  std::vector<solver::NamedKernel> list;
  for (const solver::NamedKernel& k : solver::every_kernel()) {
    if (k.kernel.counted != nullptr) list.push_back(k);
  }
  return list;
}

TEST(SingleLanes, KernelsTakeBlocksAtTheEdges) {
  if (single_lane_kernels().empty()) GTEST_SKIP() << "no kernel in single lanes here";
  for (const solver::NamedKernel& k : single_lane_kernels()) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      for (const bool upper : {false, true}) {
        const Block block = edge_block(seed, upper, upper ? 3 : 5);
        const std::string what = std::string(upper ? "upper" : "lower") + " edge, seed " +
                                 std::to_string(seed);
        const solver::SingleLaneShare share = expect_x87_bits(block, k, what);
        EXPECT_EQ(share.single, share.all) << what << ", " << k.name;
        EXPECT_EQ(share.all, kRows * kWidth * block.pivots) << what << ", " << k.name;
      }
    }
  }
}

// One lane a step outside the window, in any column: that block, and the
// rest of the range after it, go to the double lanes, with the x87's bits.
TEST(SingleLanes, KernelsGiveUpABlockOneLaneOutside) {
  if (single_lane_kernels().empty()) GTEST_SKIP() << "no kernel in single lanes here";
  const Outside outside[] = {below_the_window(), above_the_window()};
  for (const solver::NamedKernel& k : single_lane_kernels()) {
    for (const Outside& o : outside) {
      for (const std::int64_t j : {std::int64_t{0}, std::int64_t{17}, kWidth - 1}) {
        Block block = edge_block(j + 1, false, 1);
        const int r = static_cast<int>(j % kRows);
        // The row's other entries scaled to keep their steps inside, at s
        // = 140, under the lane's multiplier.
        const int em = static_cast<int>(bits(o.m) >> 23 & 0xFF);
        for (float& v : block.rows[r]) v = std::ldexp(v, em - 140);
        block.rows[r][j] = o.a;
        block.singles[0][j] = o.b;
        block.panel[0][j] = o.b;
        block.multipliers[r][0] = o.m;
        const std::string what = "one lane outside, column " + std::to_string(j);
        const solver::SingleLaneShare share = expect_x87_bits(block, k, what);
        // The blocks before the lane's, of 16 or 32 columns, in single lanes.
        EXPECT_LE(share.single, kRows * (j / 16 * 16)) << what << ", " << k.name;
        EXPECT_GE(share.single, kRows * (j / 32 * 32)) << what << ", " << k.name;
      }
    }
  }
}

}  // namespace

}  // namespace gauss
