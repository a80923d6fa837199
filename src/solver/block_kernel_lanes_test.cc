// The vector kernels' lane tests, one lane at a time: against the table of
// edge doubles, a lane passes only where the double decides its single (or
// is an infinity, whose single is the exact result), and a running fold
// passes only while every step folded into it does; against the x87 unit,
// every subnormal single less products that put its results on and around
// the subnormals' midpoints.
#include "solver/block_kernel_lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "arith/single_midpoint.h"
#include "support/bits.h"
#include "support/edge_doubles.h"
#include "support/x87_reference.h"

namespace gauss {

namespace {

using solver::lanes::fold_lane;
using solver::lanes::full_step;
using solver::lanes::kUntouched;
using solver::lanes::lane_passed;
using solver::lanes::residue_passed;
using solver::lanes::residue_step;
using LaneTest = solver::lanes::Test;
using testing_support::edge_doubles;
using testing_support::EdgeDouble;

TEST(BlockKernelLanes, OneStep) {
  EXPECT_TRUE(lane_passed(kUntouched));
  EXPECT_TRUE(residue_passed(0.0));
  for (const EdgeDouble& e : edge_doubles()) {
    const bool passed = lane_passed(fold_lane(kUntouched, e.d));
    EXPECT_EQ(passed, e.lane) << e.what;
    const bool residue = residue_passed(residue_step(0.0, e.d));
    EXPECT_EQ(residue, e.residue) << e.what;
    EXPECT_EQ(full_step(e.d), e.full) << e.what;
    // Never more than the scalar test allows, but for the specials.
    if (std::isfinite(e.d) && (passed || residue || full_step(e.d))) {
      EXPECT_TRUE(arith::single_rounding_decides(e.d)) << e.what;
    }
  }
}

TEST(BlockKernelLanes, RunningFoldsOfTwoSteps) {
  for (const EdgeDouble& first : edge_doubles()) {
    for (const EdgeDouble& second : edge_doubles()) {
      const std::uint64_t least = fold_lane(fold_lane(kUntouched, first.d), second.d);
      EXPECT_EQ(lane_passed(least), first.lane && second.lane)
          << first.what << ", then " << second.what;
      const double largest = residue_step(residue_step(0.0, first.d), second.d);
      EXPECT_EQ(residue_passed(largest), first.residue && second.residue)
          << first.what << ", then " << second.what;
    }
  }
}

TEST(BlockKernelLanes, WhatAPassStoresAndWhichTestComesNext) {
  struct Case {
    const char* what;
    LaneTest test;
    bool pattern, residue, full;  // what the pass found
    bool stored;
    LaneTest next;
  };
  const Case cases[] = {
      {"pattern passed", LaneTest::kPattern, true, false, false, true, LaneTest::kPattern},
      {"pattern failed", LaneTest::kPattern, false, false, false, false, LaneTest::kPattern},
      {"residue passed", LaneTest::kResidue, false, true, false, true, LaneTest::kResidue},
      {"residue failed", LaneTest::kResidue, false, false, false, false, LaneTest::kResidue},
      {"full: every test passed", LaneTest::kFull, true, true, true, true, LaneTest::kPattern},
      {"full: pattern and full passed", LaneTest::kFull, true, false, true, true,
       LaneTest::kPattern},
      {"full: residue and full passed", LaneTest::kFull, false, true, true, true,
       LaneTest::kResidue},
      {"full: only full passed", LaneTest::kFull, false, false, true, true, LaneTest::kFull},
      // A single that overflows: only the pattern test decides it.
      {"full: only pattern passed", LaneTest::kFull, true, false, false, true, LaneTest::kPattern},
      {"full: none passed", LaneTest::kFull, false, false, false, false, LaneTest::kFull},
  };
  for (const Case& c : cases) {
    const bool passed[3] = {c.pattern, c.residue, c.full};
    solver::lanes::Outcome o{};
    switch (c.test) {
      case LaneTest::kPattern: o = solver::lanes::outcome<LaneTest::kPattern>(passed); break;
      case LaneTest::kResidue: o = solver::lanes::outcome<LaneTest::kResidue>(passed); break;
      case LaneTest::kFull: o = solver::lanes::outcome<LaneTest::kFull>(passed); break;
    }
    EXPECT_EQ(o.stored, c.stored) << c.what;
    EXPECT_EQ(o.next, c.next) << c.what;
  }
}

#ifdef GAUSS_HAVE_X87

using testing_support::bits;

// Every subnormal single a, of either sign, less each product b*m below;
// the double d = a - b*m is what a lane computes. Wherever a lane test
// passes on d, float(d) must be the x87's single.
TEST(BlockKernelLanes, SubnormalResultsAgainstTheX87) {
  const float e5 = 5 * 0x1p-23f, e77 = 77 * 0x1p-23f;
  const struct {
    const char* what;
    float b, m;
    bool traps;  // float(d) is not the x87's single somewhere
  } products[] = {
      // b*m = 2^-150 - x^2 2^-196: d lies just above a midpoint, close
      // enough below 2^-128 (x = 5) or 2^-126 (x = 77) for the double to
      // be that midpoint, which the x87's 64 bits round past.
      {"2^-150 - 25 2^-196", (1 + e5) * 0x1p-75f, (1 - e5) * 0x1p-75f, true},
      {"2^-150 - 5929 2^-196", (1 + e77) * 0x1p-75f, (1 - e77) * 0x1p-75f, true},
      {"-(2^-150 - 25 2^-196)", -(1 + e5) * 0x1p-75f, (1 - e5) * 0x1p-75f, true},
      // b*m = 2^-150 - 2^-196, of a subnormal b: the same between 2^-143
      // and 2^-132, where the vector kernels meet it among subnormals.
      {"2^-150 - 2^-196", 0x0.fffffep-126f, 0x1.000002p-24f, true},
      // d a midpoint exactly, which both round to even alike.
      {"2^-150", 0x1p-75f, 0x1p-75f, false},
      // Results up into the binade above 2^-126.
      {"about -2^-126.5", -0x1.55555p-127f, 0x1.8p0f, false},
      // As a subnormal system gives: full significands, a multiplier near
      // 2^-10 or subnormal itself.
      {"subnormal times an ordinary multiplier", 0x1.3579bcp-134f, 0x1.9abcdep-7f, false},
      {"ordinary times a subnormal multiplier", 0x1.fedcbap20f, -0x1.2468p-140f, false},
  };
  for (const auto& p : products) {
    std::int64_t traps = 0;
    for (std::uint32_t sign = 0; sign < 2; ++sign) {
      for (std::uint32_t u = 1; u < 0x800000u; ++u) {
        const float a = testing_support::single(sign << 31 | u);
        const double d = static_cast<double>(a) - static_cast<double>(p.b) * p.m;
        const bool agrees =
            bits(static_cast<float>(d)) == bits(testing_support::x87_sub_mul(a, p.b, p.m));
        const bool pattern = lane_passed(fold_lane(kUntouched, d));
        const bool residue = residue_passed(residue_step(0.0, d));
        const bool full = full_step(d);
        if (!agrees && (pattern || residue || full)) {
          FAIL() << p.what << ", a = " << std::hexfloat << a << ": passed "
                 << (pattern ? "pattern " : "") << (residue ? "residue " : "")
                 << (full ? "full" : "");
        }
        traps += !agrees;
        // Nor do they give up where they need not: the full test passes
        // every step the scalar test decides, the residue test those below
        // 2^-126.
        const bool decides = arith::single_rounding_decides(d);
        if (full != decides || (std::fabs(d) < 0x1p-126 && residue != decides)) {
          FAIL() << p.what << ", a = " << std::hexfloat << a << ": decided " << decides
                 << ", residue " << residue << ", full " << full;
        }
      }
    }
    EXPECT_EQ(traps > 0, p.traps) << p.what << ": " << traps << " traps";
  }
}

#endif

}  // namespace

}  // namespace gauss
