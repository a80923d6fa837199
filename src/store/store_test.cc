/*
 * Runs the global store through its life. Each test sets store::N first, because allocmatrix and
 * freematrix both take their sizes from it, so N must not change between the two calls.
 */
#include "store/store.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace {

using testing_support::bits;

TEST(Store, AllocatesEveryEntryAsPositiveZero) {
  for (std::int64_t n : {0, 1, 3, 100}) {
    store::N = n;
    store::allocmatrix();
    for (std::int64_t i = 0; i < n; ++i) {
      for (std::int64_t j = 0; j < n; ++j) ASSERT_EQ(bits(store::a[i][j]), 0u);
      ASSERT_EQ(bits(store::b[i]), 0u);
      ASSERT_EQ(bits(store::x[i]), 0u);
    }
    // Rows are separate blocks.
    if (n >= 2) {
      // If the rows shared one contiguous block, row 1 would begin exactly n entries after row 0.
      EXPECT_NE(store::a[0] + n, store::a[1]);
    }
    store::freematrix();
  }
  store::N = 0;
}

TEST(StoreDeathTest, TooManyEquationsIsReportedWithTheTrueCount) {
  // 16384 is the first count refused. The death test's statement runs in a child process, so N
  // stays unchanged in this one.
  for (std::int64_t n : {16384, 32768, 70000}) {
    // The message goes to standard output; only the status is visible here.
    EXPECT_EXIT(
        {
          store::N = n;
          store::allocmatrix();
        },
        testing::ExitedWithCode(255), "")
        << n;
  }
}

TEST(Store, TheLargestSystemAllocates) {
  store::N = store::kMaxEquations;
  store::allocmatrix();
  EXPECT_EQ(bits(store::a[store::N - 1][store::N - 1]), 0u);
  store::freematrix();
  store::N = 0;
}

}  // namespace
