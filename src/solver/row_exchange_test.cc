/*
 * Loads small systems from text, runs the exchange pass and compares matrix and right side with
 * what the swaps should leave, then checks extreme values and NaN separately.
 */
#include "solver/row_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/store_fixture.h"

namespace gauss {

namespace {

using testing_support::Rows;

// In the earlier-partner case, i = 0 swaps with equation 1, then i = 2 finds a zero and swaps with
// equation 0, giving right side 4, 7, 6.
TEST(RowExchange, ExchangesAsTheExamplesSay) {
  const testing_support::SystemCase cases[] = {
      {"no zero diagonal: unchanged", "2 1 3\n1 -1 0\n", {{2, 1}, {1, -1}}, {3, 0}},
      {"simple exchange", "0 1 1\n1 0 2\n", {{1, 0}, {0, 1}}, {2, 1}},
      {"candidate meeting only the first condition is passed over",
       "0 0 1 1\n1 1 0 2\n1 0 1 3\n",
       {{1, 0, 1}, {1, 1, 0}, {0, 0, 1}},
       {3, 2, 1}},
      {"partner may be an earlier equation",
       "0 2 1 7\n1 1 1 6\n2 1 0 4\n",
       {{2, 1, 0}, {0, 2, 1}, {1, 1, 1}},
       {4, 7, 6}},
      {"no partner: unchanged", "0 1 1\n0 2 2\n", {{0, 1}, {0, 2}}, {1, 2}},
      {"negative zero counts as zero", "-0 1 1\n1 0 2\n", {{1, 0}, {-0.0f, 1}}, {2, 1}},
      {"n = 1", "0 5\n", {{0}}, {5}},
      {"n = 0", "", {}, {}},
  };
  for (const testing_support::SystemCase& c : cases) {
    store::System s = testing_support::load(c.text);
    solver::exchange_rows(s);
    EXPECT_EQ(testing_support::matrix(s), c.a) << c.name;
    EXPECT_EQ(testing_support::rhs(s), c.b) << c.name;
  }
}

TEST(RowExchange, MovesEntriesBitForBit) {
  // The subnormal 2e-45 must count as nonzero twice: to qualify the swap, then as equation 1's new
  // diagonal.
  store::System s = testing_support::load("-0 2e-45 -NAN 7\n3.4028235e38 -0 1 8\n1 1 +INF 9\n");
  const Rows before = testing_support::matrix(s);
  solver::exchange_rows(s);
  // Equation 0 (diagonal -0) takes equation 1, whose a[1][0] and a[0][1] are nonzero.
  using testing_support::bits;
  for (int k = 0; k < 3; ++k) {
    // Bits are compared because == takes -0 for 0 and fails a NaN against itself.
    EXPECT_EQ(bits(s.a(0)[k]), bits(before[1][k]));
    EXPECT_EQ(bits(s.a(1)[k]), bits(before[0][k]));
  }
  EXPECT_EQ(s.b()[0], 8);
  EXPECT_EQ(s.b()[1], 7);
}

TEST(RowExchange, NaNIsNotZero) {
  // Equation 1 would qualify as a partner, so only the diagonal test prevents a swap.
  store::System s = testing_support::load("+NAN 1 1\n1 5 2\n");
  solver::exchange_rows(s);
  EXPECT_TRUE(std::isnan(s.a(0)[0]));
  EXPECT_EQ(s.b()[0], 1) << "a NaN diagonal entry is left where it is";
}

}  // namespace

}  // namespace gauss
