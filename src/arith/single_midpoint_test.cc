// When a double decides its single: both tests against a table of edge
// doubles, and, with exact rational arithmetic, what their answers promise:
// where a test says yes, every exact value the double may stand for
// rounds (to 64 bits, then to a single) to the double's own single; at a
// midpoint, values either side of it round apart, so no answer but no
// will do.
#include "arith/single_midpoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/bits.h"
#include "support/edge_doubles.h"
#include "support/gmp_rounding.h"

namespace gauss {

namespace {

using testing_support::bits;
using testing_support::edge_doubles;
using testing_support::EdgeDouble;

TEST(SingleMidpoint, EdgeDoubles) {
  for (const EdgeDouble& e : edge_doubles()) {
    EXPECT_EQ(arith::single_rounding_decides(e.d), e.decides) << e.what;
    if (e.near) {
      EXPECT_EQ(arith::single_rounding_decides_near(e.d), *e.near) << e.what;
    }
  }
}

#ifdef GAUSS_HAVE_GMP

using testing_support::Q;

// The single of round64(d + units * ulp(d)), exactly.
std::uint32_t single_of_offset(double d, double units) {
  int e;
  std::frexp(d, &e);
  Q x, offset;
  mpq_set_d(x.get(), d);
  mpq_set_d(offset.get(), std::ldexp(units, e - 53));
  return testing_support::round_single_bits(testing_support::round64(x + offset));
}

TEST(SingleMidpoint, AnswersHoldForTheExactValuesAround) {
  for (const EdgeDouble& e : edge_doubles()) {
    if (!std::isfinite(e.d) || e.d == 0) continue;
    const std::uint32_t own = bits(static_cast<float>(e.d));
    // A quarter unit either side still has d as its double.
    const std::uint32_t below = single_of_offset(e.d, -0.25), above = single_of_offset(e.d, 0.25);
    if (e.decides) {
      EXPECT_EQ(below, own) << e.what;
      EXPECT_EQ(above, own) << e.what;
    }
    if (e.midpoint) {
      EXPECT_NE(below, above) << e.what;
    }
    // Values up to 2 units off: what the near test allows for.
    if (e.near.value_or(false)) {
      EXPECT_EQ(single_of_offset(e.d, -1.875), own) << e.what;
      EXPECT_EQ(single_of_offset(e.d, 1.875), own) << e.what;
    }
  }
}

#endif  // GAUSS_HAVE_GMP

}  // namespace

}  // namespace gauss
