#include "arith/pow10_table.h"

#include <gtest/gtest.h>

#include <cstdint>

#ifdef GAUSS_HAVE_GMP
#include "support/gmp_rounding.h"
#endif

namespace gauss::arith {
namespace {

#ifdef GAUSS_HAVE_GMP
// Each entry of the exact tables is 10^k: the integers in their two halves,
// the doubles converted exactly.
TEST(Pow10Table, ExactEntriesAreThePowers) {
  mpz_t power, value, low;
  mpz_inits(power, value, low, nullptr);
  for (int k = 0; k <= kPow10ExactMax; ++k) {
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(k));
    testing_support::set_u64(value, kPow10Exact[k].hi);
    mpz_mul_2exp(value, value, 64);
    testing_support::set_u64(low, kPow10Exact[k].lo);
    mpz_add(value, value, low);
    EXPECT_EQ(mpz_cmp(power, value), 0) << "10^" << k;
  }
  // The next power no longer fits.
  mpz_ui_pow_ui(power, 10, kPow10ExactMax + 1);
  EXPECT_GT(mpz_sizeinbase(power, 2), 128u);
  for (int k = 0; k <= kPow10DoubleMax; ++k) {
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(k));
    mpz_set_d(value, kPow10Double[k]);  // an integer, so exact
    EXPECT_EQ(mpz_cmp(power, value), 0) << "10^" << k;
  }
  mpz_clears(power, value, low, nullptr);
}

// Each entry of the rounded table is 10^k rounded to nearest-even in 64 bits.
TEST(Pow10Table, EntriesAreTheRoundedPowers) {
  mpz_t power, m, twice_rest, half;
  mpz_inits(power, m, twice_rest, half, nullptr);
  for (int k = 0; k <= kPow10Max; ++k) {
    const Pow10& p = kPow10[k];
    ASSERT_EQ(p.significand >> 63, 1u) << k;
    // |10^k - significand * 2^exp2| must be at most half a unit, with an
    // exact tie only for an even significand.
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(k));
    testing_support::set_u64(m, p.significand);
    if (p.exp2 >= 0) {
      mpz_mul_2exp(m, m, static_cast<unsigned long>(p.exp2));
      mpz_sub(twice_rest, power, m);
      mpz_mul_2exp(twice_rest, twice_rest, 1);
      mpz_abs(twice_rest, twice_rest);
      mpz_set_ui(half, 1);
      mpz_mul_2exp(half, half, static_cast<unsigned long>(p.exp2));  // one unit
      const int cmp = mpz_cmp(twice_rest, half);
      EXPECT_TRUE(cmp < 0 || (cmp == 0 && (p.significand & 1) == 0)) << k;
      if (k <= 27) {
        EXPECT_EQ(mpz_sgn(twice_rest), 0) << "10^" << k << " is exact";
      }
    } else {
      mpz_mul_2exp(power, power, static_cast<unsigned long>(-p.exp2));
      EXPECT_EQ(mpz_cmp(power, m), 0) << "10^" << k << " is exact";
    }
  }
  mpz_clears(power, m, twice_rest, half, nullptr);
}
#endif

}  // namespace
}  // namespace gauss::arith
