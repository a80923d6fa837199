/*
 * Holds the integer extended arithmetic to known answers in two ways. Tables of hand-worked cases
 * cover widening, rounding at ties, the store to a single, and operands that are zero, infinite or
 * NaN; a row's result goes to expect_same or is compared as a bit pattern. Where GMP is available,
 * random finite operands are also turned into exact rationals, the operation is done without error
 * and rounded once by the support code, and the soft result must equal that. The generators have
 * fixed seeds, so a failing trial comes back on the next run.
 */
#include "arith/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "support/bits.h"
#include "support/gmp_rounding.h"

namespace gauss {

namespace {

using arith::SoftExtended;
using Kind = SoftExtended::Kind;

// Bit 63, the leading one of a finite significand. A finite value is sig * 2^(exp - 63), so with
// exp 0 kTop is 1, kTop + 1 is 1 + 2^-63 and kTop | kTop >> 1 is 1.5.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// Does not normalise: the caller passes a significand with bit 63 already set.
SoftExtended finite(bool negative, std::int32_t exp, std::uint64_t sig) {
  return {Kind::kFinite, negative, exp, sig};
}

using testing_support::bits;

// Compares only the fields that carry meaning for the wanted kind: the exponent for finite values,
// the significand for finite values and NaNs. Kind and sign are compared in each case, so -0 and
// +0 differ.
void expect_same(const SoftExtended& got, const SoftExtended& want, const char* what) {
  EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(want.kind)) << what;
  EXPECT_EQ(got.negative, want.negative) << what;
  if (want.kind == Kind::kFinite) {
    EXPECT_EQ(got.exp, want.exp) << what;
  }
  if (want.kind == Kind::kFinite || want.kind == Kind::kNaN) {
    EXPECT_EQ(got.sig, want.sig) << what << std::hex << " got " << got.sig << " want " << want.sig;
  }
}

TEST(SoftWiden, IsExactForEveryKindOfSingle) {
  struct Case {
    std::uint32_t in;
    SoftExtended want;
  };
  // The subnormal rows pin down the normalising shift. 0x00000001 has 63 leading zeros in 64 bits,
  // so its exponent is -149 + 63 - 63 = -149; 0x807FFFFF has 41, which gives -127 and the
  // significand 0x7FFFFF << 41. In the last row the fraction 0x200000 << 40 is or-ed with the two
  // top bits, which makes 0xE000000000000000.
  const Case cases[] = {
      {0x3F800000u, finite(false, 0, kTop)},                             // 1
      {0xC0490FDBu, finite(true, 1, 0xC90FDB0000000000u)},               // -pi
      {0x7F7FFFFFu, finite(false, 127, 0xFFFFFF0000000000u)},            // largest
      {0x00800000u, finite(false, -126, kTop)},                          // smallest normal
      {0x00000001u, finite(false, -149, kTop)},                          // smallest subnormal
      {0x807FFFFFu, finite(true, -127, 0xFFFFFE0000000000u)},            // largest subnormal
      {0x80000000u, {Kind::kZero, true, 0, 0}},                          // -0
      {0xFF800000u, {Kind::kInf, true, 0, 0}},                           // -inf
      {0x7FC00000u, {Kind::kNaN, false, 0, 0xC000000000000000u}},        // quiet NaN
      {0xFFC00001u, {Kind::kNaN, true, 0, 0xC000010000000000u}},         // with payload
      {0x7FA00000u, {Kind::kNaN, false, 0, 0xE000000000000000u}},        // signalling, quietened
  };
  for (const Case& c : cases) {
    expect_same(arith::soft_widen(std::bit_cast<float>(c.in)), c.want, "widen");
  }
}

TEST(SoftArithmetic, HandWorkedRoundings) {
  const SoftExtended one = finite(false, 0, kTop);
  struct Case {
    const char* what;
    SoftExtended got;
    SoftExtended want;
  };
  // Just below 1 the spacing is 2^-64, half of that above it. So 1 - 2^-65 is a tie between an
  // all-ones (odd) significand and 1, and goes to 1, while 3 * 2^-66 is three quarters of a step
  // and goes down. In 1/3 the quotient's 64 bits are 0xAAAAAAAAAAAAAAAA with two thirds of a unit
  // left over, hence the final B. The row 300 exponents apart shifts the small operand wholly out
  // of the 128-bit window, leaving only the sticky bit.
  const Case cases[] = {
      {"1 + 2^-64 ties to even", arith::soft_add(one, finite(false, -64, kTop)), one},
      {"(1 + 2^-63) + 2^-64 ties up", arith::soft_add(finite(false, 0, kTop + 1),
                                                         finite(false, -64, kTop)),
       finite(false, 0, kTop + 2)},
      {"1 - 2^-65 ties to 1", arith::soft_sub(one, finite(false, -65, kTop)), one},
      {"1 - 2^-66 rounds up to 1", arith::soft_sub(one, finite(false, -66, kTop)), one},
      {"1 - 3*2^-66 is 1 - 2^-64", arith::soft_sub(one, finite(false, -65, kTop | kTop >> 1)),
       finite(false, -1, ~std::uint64_t{0})},
      {"far apart: sticky only", arith::soft_sub(one, finite(false, -300, kTop + 1)),
       one},
      {"cancellation to few bits", arith::soft_sub(finite(false, 0, kTop + 5), one),
       finite(false, -61, kTop | kTop >> 2)},
      {"x - x is +0", arith::soft_sub(finite(true, 3, kTop + 9), finite(true, 3, kTop + 9)),
       {Kind::kZero, false, 0, 0}},
      {"(1 + 2^-63)^2 drops 2^-126", arith::soft_mul(finite(false, 0, kTop + 1),
                                                        finite(true, 0, kTop + 1)),
       finite(true, 0, kTop + 2)},
      {"1/3 rounds up", arith::soft_div(one, finite(false, 1, kTop | kTop >> 1)),
       finite(false, -2, 0xAAAAAAAAAAAAAAABu)},
      {"2/3 rounds up", arith::soft_div(finite(false, 1, kTop),
                                           finite(false, 1, kTop | kTop >> 1)),
       finite(false, -1, 0xAAAAAAAAAAAAAAABu)},
      {"3/2 exact", arith::soft_div(finite(false, 1, kTop | kTop >> 1),
                                       finite(false, 1, kTop)),
       finite(false, 0, kTop | kTop >> 1)},
  };
  for (const Case& c : cases) expect_same(c.got, c.want, c.what);
}

TEST(SoftToSingle, RoundsOnceWithSubnormalsAndOverflow) {
  struct Case {
    SoftExtended in;
    std::uint32_t want;
  };
  // A normal single keeps bits 63 to 40, so bit 39 alone is exactly half a unit. Subnormals keep
  // fewer bits, in units of 2^-149. The row with exponent -150 and kTop + 1 would catch a second
  // rounding: cut to 24 bits first it becomes 2^-150, a tie that falls to zero, where a single
  // rounding gives 2^-149.
  const Case cases[] = {
      {finite(false, 0, kTop | std::uint64_t{1} << 39), 0x3F800000u},        // 1 + 2^-24: tie, even
      {finite(false, 0, kTop | std::uint64_t{3} << 39), 0x3F800002u},        // tie, odd: up
      {finite(false, 0, kTop | std::uint64_t{1} << 39 | 1), 0x3F800001u},    // just above half
      {finite(true, 0, ~std::uint64_t{0}), 0xC0000000u},                     // carries to 2
      {finite(false, 127, 0xFFFFFF7FFFFFFFFFu), 0x7F7FFFFFu},                // below overflow
      {finite(false, 127, 0xFFFFFF8000000000u), 0x7F800000u},                // 2^128 - 2^103: inf
      {finite(true, 400, kTop), 0xFF800000u},                                // far beyond
      {finite(false, -127, 0xFFFFFE0000000000u), 0x007FFFFFu},               // largest subnormal
      {finite(false, -127, 0xFFFFFF0000000000u), 0x00800000u},               // tie rounds up to normal
      {finite(false, -150, kTop), 0x00000000u},                              // 2^-150: tie to 0
      {finite(true, -150, kTop + 1), 0x80000001u},                           // just above: 2^-149
      {finite(false, -149, kTop | kTop >> 1), 0x00000002u},                  // 1.5 units: tie to 2
      {finite(false, -151, ~std::uint64_t{0}), 0x00000000u},                // below half a unit
      {finite(false, -300, kTop), 0x00000000u},
      {{Kind::kZero, true, 0, 0}, 0x80000000u},
      {{Kind::kInf, false, 0, 0}, 0x7F800000u},
      {{Kind::kNaN, true, 0, 0xC000000000000000u}, 0xFFC00000u},
      {{Kind::kNaN, false, 0, 0xC00001FFFFFFFFFFu}, 0x7FC00001u},           // payload truncated
  };
  for (const Case& c : cases) {
    // Compared as bits, since float equality would take -0 for 0 and find a NaN unequal to itself.
    EXPECT_EQ(bits(arith::soft_to_single(c.in)), c.want) << std::hex << c.in.sig << " " << std::dec
                                                           << c.in.exp;
  }
}

TEST(SoftArithmetic, SpecialOperandsFollowTheX87) {
  const SoftExtended one = finite(false, 0, kTop);
  const SoftExtended zero{Kind::kZero, false, 0, 0};
  const SoftExtended minus_zero{Kind::kZero, true, 0, 0};
  const SoftExtended inf{Kind::kInf, false, 0, 0};
  const SoftExtended minus_inf{Kind::kInf, true, 0, 0};
  // Positive, unlike the default NaN, so a row that expects qnan fails if the operation replaces
  // its operand's NaN with the default one.
  const SoftExtended qnan{Kind::kNaN, false, 0, 0xC000000000000000u};
  const SoftExtended minus_qnan{Kind::kNaN, true, 0, 0xC000000000000000u};
  // Negative on purpose: it must still beat the positive qnan, because the significand is compared
  // before the sign.
  const SoftExtended big_nan{Kind::kNaN, true, 0, 0xC000010000000000u};
  const SoftExtended& dflt = arith::kSoftDefaultNaN;
  struct Case {
    const char* what;
    SoftExtended got;
    SoftExtended want;
  };
  const Case cases[] = {
      {"inf - inf", arith::soft_sub(inf, inf), dflt},
      {"inf + -inf", arith::soft_add(inf, minus_inf), dflt},
      {"inf + inf", arith::soft_add(inf, inf), inf},
      {"0 * inf", arith::soft_mul(zero, minus_inf), dflt},
      {"0 / 0", arith::soft_div(minus_zero, zero), dflt},
      {"inf / inf", arith::soft_div(inf, minus_inf), dflt},
      {"1 / -0", arith::soft_div(one, minus_zero), minus_inf},
      {"-0 / 1", arith::soft_div(minus_zero, one), minus_zero},
      {"1 / -inf", arith::soft_div(one, minus_inf), minus_zero},
      {"-0 + -0", arith::soft_add(minus_zero, minus_zero), minus_zero},
      {"-0 - 0", arith::soft_sub(minus_zero, zero), minus_zero},
      {"0 - 0", arith::soft_sub(zero, zero), zero},
      {"-0 * 1", arith::soft_mul(minus_zero, one), minus_zero},
      {"1 - NaN keeps the sign", arith::soft_sub(one, minus_qnan), minus_qnan},
      {"NaN * 0", arith::soft_mul(qnan, zero), qnan},
      {"-NaN vs +NaN: positive", arith::soft_sub(minus_qnan, qnan), qnan},
      {"+NaN vs -NaN: positive", arith::soft_div(qnan, minus_qnan), qnan},
      {"larger significand wins", arith::soft_add(qnan, big_nan), big_nan},
      {"larger significand wins, swapped", arith::soft_mul(big_nan, qnan), big_nan},
  };
  for (const Case& c : cases) expect_same(c.got, c.want, c.what);
}

#ifdef GAUSS_HAVE_GMP

using testing_support::Q;

// The exact value sig * 2^(exp - 63). The kind is not looked at, so x must be finite.
Q to_q(const SoftExtended& x) {
  Q r;
  mpq_set_ui(r.get(), 1, 1);
  testing_support::set_u64(mpq_numref(r.get()), x.sig);
  // GMP takes an unsigned shift count, so a negative exponent becomes a division by the opposite
  // power.
  const long e = x.exp - 63;
  if (e >= 0) mpq_mul_2exp(r.get(), r.get(), static_cast<unsigned long>(e));
  else mpq_div_2exp(r.get(), r.get(), static_cast<unsigned long>(-e));
  if (x.negative) mpq_neg(r.get(), r.get());
  return r;
}

// Random finite operands: full 64-bit significands or short ones (which make
// exact results and ties common), exponents close together or far apart.
SoftExtended random_finite(std::mt19937_64& rng) {
  std::uint64_t sig = rng() | kTop;
  // The shift is at most 63, so bit 63 survives and the value stays normalised.
  if (rng() % 3 == 0) sig &= ~std::uint64_t{0} << (rng() % 64);
  // Exponents fall in -4..4, where cancellation is common, or in -150..150, where two operands can
  // lie further apart than the 128-bit window is wide.
  const int spread = rng() % 2 == 0 ? 4 : 150;
  const auto exp = static_cast<std::int32_t>(rng() % (2 * spread + 1)) - spread;
  return finite(rng() % 2 == 0, exp, sig);
}

TEST(SoftArithmeticGmp, EachOperationIsOneCorrectRounding) {
  std::mt19937_64 rng(77);
  const int trials = 20000;
  for (int t = 0; t < trials; ++t) {
    const SoftExtended x = random_finite(rng);
    const SoftExtended y = random_finite(rng);
    const Q qx = to_q(x), qy = to_q(y);
    struct Op {
      const char* what;
      SoftExtended got;
      Q exact;
    };
    const Op ops[] = {{"add", arith::soft_add(x, y), qx + qy},
                      {"sub", arith::soft_sub(x, y), qx - qy},
                      {"mul", arith::soft_mul(x, y), qx * qy},
                      {"div", arith::soft_div(x, y), qx / qy}};
    for (const Op& op : ops) {
      // Operands are nonzero, so only a sum or difference can vanish. It has no leading bit to
      // check; the sign of such a zero is left to the table's "x - x is +0" row.
      if (op.exact.sign() == 0) {
        EXPECT_EQ(static_cast<int>(op.got.kind), static_cast<int>(Kind::kZero)) << op.what;
        continue;
      }
      // With exponents within 150 of zero no result can leave the finite range.
      ASSERT_EQ(static_cast<int>(op.got.kind), static_cast<int>(Kind::kFinite)) << op.what;
      // Needed beside the comparison below: a significand shifted down with its exponent raised to
      // match is the same rational, so equality alone would not notice it.
      ASSERT_TRUE(op.got.sig & kTop) << op.what;
      const Q want = testing_support::round64(op.exact);
      ASSERT_TRUE(mpq_equal(to_q(op.got).get(), want.get()))
          << op.what << " trial " << t << std::hex << " x " << x.sig << " y " << y.sig;
    }
  }
}

TEST(SoftToSingleGmp, MatchesExactRoundingToSingle) {
  std::mt19937_64 rng(78);
  for (int t = 0; t < 50000; ++t) {
    std::uint64_t sig = rng() | kTop;
    // Force ties and near-ties at the single's last place now and then.
    if (rng() % 4 == 0) sig = (sig & ~std::uint64_t{0} << 40) | std::uint64_t{1} << 39 | (rng() % 3);
    // Runs from -170 to 149, so the trials reach values that round to zero, subnormals, normals
    // and overflow. The forced pattern above is an exact tie, or just above one, for normal
    // singles only; a subnormal's last place stands higher, and there bit 39 merely adds to the
    // discarded part.
    const auto exp = static_cast<std::int32_t>(rng() % 320) - 170;
    const SoftExtended x = finite(rng() % 2 == 0, exp, sig);
    EXPECT_EQ(bits(arith::soft_to_single(x)), testing_support::round_single_bits(to_q(x)))
        << std::hex << sig << std::dec << " exp " << exp;
  }
}

#endif  // GAUSS_HAVE_GMP

}  // namespace

}  // namespace gauss
