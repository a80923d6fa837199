// The premise of skipping zero steps, on the x87 (where present) and the
// expression form: a - b*M with b*M a zero gives a's bits exactly where
// keeps_its_bits(a) says so, and not for the two exceptions. And what an
// equation's facts say of the columns it may hold such entries in.
#include "solver/zero_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "arith/extended.h"
#include "support/bits.h"
#include "support/x87_reference.h"

namespace gauss {

namespace {

using testing_support::bits;
using testing_support::single;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Entries of both signs: zeros, subnormals, ordinary, the largest,
// infinities, and quiet and signalling NaN.
const float kEntries[] = {
    0.0f,           -0.0f,           single(1),           single(0x80000001u), 1.0f,
    -3.5f,          1e-40f,          0x1.fffffep127f,     -0x1.fffffep127f,    kInf,
    -kInf,          single(0x7FC00000u), single(0xFFC00000u), single(0x7FA00000u)};

std::vector<float> results(float a, float b, float m) {
  std::vector<float> r{arith::ext_sub_mul(a, b, m)};
#ifdef GAUSS_HAVE_X87
  r.push_back(testing_support::x87_sub_mul(a, b, m));
#endif
  return r;
}

TEST(ZeroSteps, SubtractingAZeroKeepsTheBitsItPromises) {
  for (const float a : kEntries) {
    for (const float x : kEntries) {
      if (!std::isfinite(x)) continue;
      // b*M is a zero both ways: a zero multiplier and a finite b, a zero
      // b and a finite multiplier.
      for (const float zero : {0.0f, -0.0f}) {
        for (const auto& [b, m] : {std::pair{x, zero}, std::pair{zero, x}}) {
          const bool negative_product = std::signbit(b) != std::signbit(m);
          for (const float r : results(a, b, m)) {
            if (solver::keeps_its_bits(a)) {
              EXPECT_EQ(bits(r), bits(a)) << a << " - " << b << " * " << m;
            } else if (a == 0.0f) {
              EXPECT_EQ(bits(r), negative_product ? 0u : 0x80000000u) << b << " * " << m;
            } else {
              EXPECT_EQ(bits(r), bits(a) | 0x00400000u) << "NaN " << std::hex << bits(a);
            }
          }
        }
      }
    }
  }
  // Why entries that do not keep their bits, and products that are no
  // zero, are left out.
  EXPECT_EQ(bits(arith::ext_sub_mul(-0.0f, 1.0f, -0.0f)), 0u);
  EXPECT_EQ(bits(arith::ext_sub_mul(single(0x7FA00000u), 1.0f, 0.0f)), 0x7FE00000u);
  EXPECT_TRUE(std::isnan(arith::ext_sub_mul(1.0f, kInf, 0.0f)));
}

TEST(ZeroSteps, FactsOfAnEquation) {
  std::vector<float> row(32, 1.0f);
  row[5] = -0.0f;
  row[9] = std::numeric_limits<float>::quiet_NaN();
  row[30] = -0.0f;
  solver::RowFacts facts;
  facts.written(0, 16);  // before the first look: the look sees what was written
  // Columns before 4 are never asked about: the look starts there.
  row[2] = -0.0f;
  EXPECT_TRUE(facts.keep_their_bits(row.data(), 10, 16, 4, 24));
  EXPECT_TRUE(facts.keep_their_bits(row.data(), 0, 5, 4, 24));
  EXPECT_FALSE(facts.keep_their_bits(row.data(), 0, 6, 4, 24));
  EXPECT_FALSE(facts.keep_their_bits(row.data(), 9, 10, 4, 24));
  EXPECT_FALSE(facts.keep_their_bits(row.data(), 6, 9, 4, 24));  // between two, unknown
  EXPECT_TRUE(facts.keep_their_bits(row.data(), 10, 32, 4, 24));  // column 30 is never asked
  facts.written(20, 24);
  EXPECT_FALSE(facts.keep_their_bits(row.data(), 12, 16, 4, 24));
  EXPECT_FALSE(facts.keep_their_bits(row.data(), 22, 23, 4, 24));
  EXPECT_TRUE(facts.keep_their_bits(row.data(), 24, 32, 4, 24));
  // Zeros of both signs and a 1: +0 outside [8, 13), keeping its bits
  // outside [12, 13); then written to in [20, 22).
  std::vector<float> zeros(32, 0.0f);
  zeros[8] = 1.0f;
  zeros[12] = -0.0f;
  solver::RowFacts sparse;
  EXPECT_TRUE(sparse.positive_zeros(zeros.data(), 0, 8, 0, 32));
  EXPECT_FALSE(sparse.positive_zeros(zeros.data(), 8, 9, 0, 32));
  EXPECT_FALSE(sparse.positive_zeros(zeros.data(), 12, 13, 0, 32));
  EXPECT_TRUE(sparse.positive_zeros(zeros.data(), 13, 32, 0, 32));
  EXPECT_TRUE(sparse.keep_their_bits(zeros.data(), 0, 12, 0, 32));
  EXPECT_FALSE(sparse.keep_their_bits(zeros.data(), 12, 13, 0, 32));
  sparse.written(20, 22);
  EXPECT_FALSE(sparse.positive_zeros(zeros.data(), 14, 20, 0, 32));
  EXPECT_TRUE(sparse.positive_zeros(zeros.data(), 22, 32, 0, 32));
  EXPECT_FALSE(sparse.keep_their_bits(zeros.data(), 21, 22, 0, 32));
  // An equation that keeps its bits everywhere, then written to.
  solver::RowFacts clean;
  const std::vector<float> ones(32, 1.0f);
  EXPECT_TRUE(clean.keep_their_bits(ones.data(), 0, 32, 0, 32));
  clean.written(16, 32);
  EXPECT_TRUE(clean.keep_their_bits(ones.data(), 0, 16, 0, 32));
  EXPECT_FALSE(clean.keep_their_bits(ones.data(), 16, 20, 0, 32));
}

}  // namespace

}  // namespace gauss
