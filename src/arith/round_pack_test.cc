#include "arith/round_pack.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "support/gmp_rounding.h"

namespace gauss {

namespace {

using arith::Precision;
using arith::Rounding;
using arith::SoftExtended;
using arith::Uint128;
using Kind = SoftExtended::Kind;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kOnes = ~std::uint64_t{0};
constexpr std::uint64_t kLargestSingleSig = 0xFFFFFF0000000000u;  // 24 ones

constexpr Precision k64 = Precision::kExtended;
constexpr Precision k24 = Precision::kSingle;
constexpr Rounding kNearest = Rounding::kNearestEven;
constexpr Rounding kTowardZero = Rounding::kTowardZero;

struct Case {
  const char* what;
  Uint128 sig;  // value = sig * 2^(exp - 127); the low bits are round and sticky bits
  std::int32_t exp;
  Precision precision;
  Rounding rounding;
  Kind kind;  // the result, value = want_sig * 2^(want_exp - 63) when finite
  std::int32_t want_exp;
  std::uint64_t want_sig;
};

// Worked out by hand from the bits: the kept bits, the first bit below them
// (half a last place) and whether anything below that is set.
constexpr Case kCases[] = {
    // 64 bits: the low half is the round and sticky part.
    {"exact", {kTop, 0}, 0, k64, kNearest, Kind::kFinite, 0, kTop},
    {"unnormalised input: 1", {0, 1}, 127, k64, kNearest, Kind::kFinite, 0, kTop},
    {"below half", {kTop, kTop - 1}, 0, k64, kNearest, Kind::kFinite, 0, kTop},
    {"tie, even stays", {kTop, kTop}, 0, k64, kNearest, Kind::kFinite, 0, kTop},
    {"tie, odd goes up", {kTop + 1, kTop}, 0, k64, kNearest, Kind::kFinite, 0, kTop + 2},
    {"above half by the last sticky bit", {kTop, kTop + 1}, 0, k64, kNearest, Kind::kFinite, 0,
     kTop + 1},
    {"carry out of the significand", {kOnes, kOnes}, 5, k64, kNearest, Kind::kFinite, 6, kTop},
    {"toward zero drops the low half", {kOnes, kOnes}, 5, k64, kTowardZero, Kind::kFinite, 5,
     kOnes},
    {"zero keeps its sign", {0, 0}, 7, k64, kNearest, Kind::kZero, 0, 0},
    // 24 bits: 1 + 2^-24 and neighbours.
    {"single tie, even stays", {kTop | 1ull << 39, 0}, 0, k24, kNearest, Kind::kFinite, 0, kTop},
    {"single tie, odd goes up", {kTop | 3ull << 39, 0}, 0, k24, kNearest, Kind::kFinite, 0,
     kTop | 1ull << 41},
    {"single tie broken by a sticky bit in the low half", {kTop | 1ull << 39, 1}, 0, k24,
     kNearest, Kind::kFinite, 0, kTop | 1ull << 40},
    {"single below half", {kTop | ((1ull << 39) - 1), kOnes}, 0, k24, kNearest, Kind::kFinite, 0,
     kTop},
    {"single carry out of 24 bits", {0xFFFFFF8000000000u, 0}, 3, k24, kNearest, Kind::kFinite, 4,
     kTop},
    {"single toward zero", {kTop | ((1ull << 40) - 1), kOnes}, 0, k24, kTowardZero,
     Kind::kFinite, 0, kTop},
    // The overflow edge, 2^128 - 2^103, a tie between the largest single
    // (odd) and 2^128.
    {"just below the overflow edge", {0xFFFFFF7FFFFFFFFFu, kOnes}, 127, k24, kNearest,
     Kind::kFinite, 127, kLargestSingleSig},
    {"the overflow edge is an infinity", {0xFFFFFF8000000000u, 0}, 127, k24, kNearest, Kind::kInf,
     0, 0},
    {"far beyond", {kTop, 0}, 400, k24, kNearest, Kind::kInf, 0, 0},
    // The subnormal floor: units of 2^-149.
    {"smallest subnormal", {kTop, 0}, -149, k24, kNearest, Kind::kFinite, -149, kTop},
    {"largest subnormal", {0xFFFFFE0000000000u, 0}, -127, k24, kNearest, Kind::kFinite, -127,
     0xFFFFFE0000000000u},
    {"subnormal tie carries into the normals", {kLargestSingleSig, 0}, -127, k24, kNearest,
     Kind::kFinite, -126, kTop},
    {"1.5 units tie to 2", {kTop | kTop >> 1, 0}, -149, k24, kNearest, Kind::kFinite, -148, kTop},
    {"2^-150 ties to zero", {kTop, 0}, -150, k24, kNearest, Kind::kZero, 0, 0},
    {"just above 2^-150: one unit", {kTop, 1}, -150, k24, kNearest, Kind::kFinite, -149, kTop},
    {"under a quarter unit", {kOnes, kOnes}, -152, k24, kNearest, Kind::kZero, 0, 0},
    {"far below", {kTop, 0}, -300, k24, kNearest, Kind::kZero, 0, 0},
    // The reader's limits, toward zero: 2^127 and up to 2^128 stay finite,
    // 2^128 is an infinity, below 2^-149 a zero.
    {"2^127", {kTop, 0}, 127, k24, kTowardZero, Kind::kFinite, 127, kTop},
    {"the overflow edge toward zero", {0xFFFFFF8000000000u, 0}, 127, k24, kTowardZero,
     Kind::kFinite, 127, kLargestSingleSig},
    {"just below 2^128", {kOnes, kOnes}, 127, k24, kTowardZero, Kind::kFinite, 127,
     kLargestSingleSig},
    {"2^128", {kTop, 0}, 128, k24, kTowardZero, Kind::kInf, 0, 0},
    {"2^-149", {kTop, 0}, -149, k24, kTowardZero, Kind::kFinite, -149, kTop},
    {"just below 2^-149", {kOnes, kOnes}, -150, k24, kTowardZero, Kind::kZero, 0, 0},
    {"just below 4 units: 3", {kOnes, kOnes}, -148, k24, kTowardZero, Kind::kFinite, -148,
     kTop | kTop >> 1},
};

TEST(RoundPack, TableOfHandWorkedCases) {
  for (const Case& c : kCases) {
    for (bool negative : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (negative ? " (negative)" : ""));
      const SoftExtended got = arith::round_pack(negative, c.exp, c.sig, c.precision, c.rounding);
      EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.kind));
      EXPECT_EQ(got.negative, negative);
      if (c.kind == Kind::kFinite) {
        EXPECT_EQ(got.exp, c.want_exp);
        EXPECT_EQ(got.sig, c.want_sig) << std::hex << got.sig;
      }
    }
  }
}

#ifdef GAUSS_HAVE_GMP

using testing_support::Q;

Q to_q(Uint128 sig, long exp) {
  Q r;
  mpz_t lo;
  mpz_init(lo);
  testing_support::set_u64(mpq_numref(r.get()), sig.hi);
  mpz_mul_2exp(mpq_numref(r.get()), mpq_numref(r.get()), 64);
  testing_support::set_u64(lo, sig.lo);
  mpz_add(mpq_numref(r.get()), mpq_numref(r.get()), lo);
  mpz_clear(lo);
  if (exp >= 0) mpq_mul_2exp(r.get(), r.get(), static_cast<unsigned long>(exp));
  else mpq_div_2exp(r.get(), r.get(), static_cast<unsigned long>(-exp));
  return r;
}

// Random significands of every width, with ties and near-ties at both
// precisions forced now and then, against exact nearest-even rounding.
TEST(RoundPackGmp, NearestEvenIsOneCorrectRounding) {
  std::mt19937_64 rng(91);
  for (int t = 0; t < 100000; ++t) {
    Uint128 sig{rng(), rng()};
    switch (rng() % 4) {
      case 0:  // a short significand
        sig = arith::shift_right(sig, static_cast<int>(rng() % 128));
        break;
      case 1:  // half a single's last place, give or take the lowest bit
        sig = {(sig.hi & ~((1ull << 40) - 1)) | 1ull << 39, rng() % 2};
        break;
      case 2:  // half a 64-bit last place, give or take the lowest bit
        sig = {sig.hi | kTop, kTop | (rng() % 2)};
        break;
      default:
        break;
    }
    if (sig == Uint128{}) continue;
    const bool single = rng() % 2 == 0;
    const auto exp = static_cast<std::int32_t>(rng() % 330) - 180;
    const Q exact = to_q(sig, exp - 127);
    const SoftExtended got = arith::round_pack(false, exp, sig, single ? k24 : k64, kNearest);
    SCOPED_TRACE(testing::Message() << std::hex << sig.hi << " " << sig.lo << std::dec << " exp "
                                    << exp << (single ? " single" : " extended"));
    Q want = testing_support::round64(exact);
    Kind want_kind = Kind::kFinite;
    if (single) {
      const float f = std::bit_cast<float>(testing_support::round_single_bits(exact));
      want_kind = std::isinf(f) ? Kind::kInf : f == 0 ? Kind::kZero : Kind::kFinite;
      if (want_kind == Kind::kFinite) want = Q(f);
    }
    ASSERT_EQ(static_cast<int>(got.kind), static_cast<int>(want_kind));
    if (want_kind == Kind::kFinite) {
      ASSERT_TRUE(got.sig & kTop);
      ASSERT_TRUE(mpq_equal(to_q({0, got.sig}, got.exp - 63).get(), want.get()));
    }
  }
}

#endif  // GAUSS_HAVE_GMP

}  // namespace

}  // namespace gauss
