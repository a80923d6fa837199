// The vector kernels' lane test, one lane at a time, against the table of
// edge doubles: a lane passes only where the double decides its single (or
// is an infinity, whose single is the exact result), and a running minimum
// passes only while every step folded into it does.
#include "solver/block_kernel_lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "arith/single_midpoint.h"
#include "support/edge_doubles.h"

namespace {

using solver::lanes::fold_lane;
using solver::lanes::kUntouched;
using solver::lanes::lane_passed;
using testing_support::edge_doubles;
using testing_support::EdgeDouble;

TEST(BlockKernelLanes, OneStep) {
  EXPECT_TRUE(lane_passed(kUntouched));
  for (const EdgeDouble& e : edge_doubles()) {
    const bool passed = lane_passed(fold_lane(kUntouched, e.d));
    EXPECT_EQ(passed, e.lane) << e.what;
    // Never more than the scalar test allows, but for the specials.
    if (std::isfinite(e.d) && passed) {
      EXPECT_TRUE(arith::single_rounding_decides(e.d)) << e.what;
    }
  }
}

TEST(BlockKernelLanes, RunningMinimumOfTwoSteps) {
  for (const EdgeDouble& first : edge_doubles()) {
    for (const EdgeDouble& second : edge_doubles()) {
      const std::uint64_t least = fold_lane(fold_lane(kUntouched, first.d), second.d);
      EXPECT_EQ(lane_passed(least), first.lane && second.lane)
          << first.what << ", then " << second.what;
    }
  }
}

}  // namespace
