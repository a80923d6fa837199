#include "arith/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/bits.h"
#include "support/environment.h"
#include "support/gmp_rounding.h"
#include "support/x87_reference.h"

namespace gauss {

namespace {

using testing_support::bits;
using testing_support::single;

enum class Form { kSubMul, kMulAdd, kDiv, kSubDiv };
const char* name(Form f) {
  switch (f) {
    case Form::kSubMul: return "a - b*m";
    case Form::kMulAdd: return "a*x + s";
    case Form::kDiv: return "a / b";
    case Form::kSubDiv: return "(b - s) / a";
  }
  return "";
}

// The layer under test, with the operands in the order the form is written.
float portable(Form f, float p, float q, float r) {
  switch (f) {
    case Form::kSubMul: return arith::ext_sub_mul(p, q, r);
    case Form::kMulAdd: return arith::ext_mul_add(p, q, r);
    case Form::kDiv: return arith::ext_div(p, q);
    case Form::kSubDiv: return arith::ext_sub_div(p, q, r);
  }
  return 0;
}

// The integer path alone.
float soft(Form f, float p, float q, float r) {
  namespace d = arith::extended_detail;
  switch (f) {
    case Form::kSubMul: return d::sub_mul_slow(p, q, r);
    case Form::kMulAdd: return d::mul_add_slow(p, q, r);
    case Form::kDiv: return d::div_slow(p, q);
    case Form::kSubDiv: return arith::ext_sub_div(p, q, r);
  }
  return 0;
}

#ifdef GAUSS_HAVE_X87
float x87(Form f, float p, float q, float r) {
  switch (f) {
    case Form::kSubMul: return testing_support::x87_sub_mul(p, q, r);
    case Form::kMulAdd: return testing_support::x87_mul_add(p, q, r);
    case Form::kDiv: return testing_support::x87_div(p, q);
    case Form::kSubDiv: return testing_support::x87_sub_div(p, q, r);
  }
  return 0;
}
#endif

#ifdef GAUSS_HAVE_GMP
using testing_support::Q;

// The exact value of the form, each inner x87 rounding applied.
Q x87_exact(Form f, float p, float q, float r, Q* unrounded) {
  switch (f) {
    case Form::kSubMul: *unrounded = Q(p) - Q(q) * Q(r); return testing_support::round64(*unrounded);
    case Form::kMulAdd: *unrounded = Q(p) * Q(q) + Q(r); return testing_support::round64(*unrounded);
    case Form::kDiv: *unrounded = Q(p) / Q(q); return testing_support::round64(*unrounded);
    case Form::kSubDiv:
      *unrounded = (Q(p) - Q(q)) / Q(r);
      return testing_support::round64(testing_support::round64(Q(p) - Q(q)) / Q(r));
  }
  return Q();
}
#endif

// Every route of a form gives want: the portable layer, the integer path,
// the x87 unit where there is one, and GMP's exact value with the x87's
// inner roundings. Returns GMP's unrounded value's nearest single, or want
// where GMP is missing.
std::uint32_t expect_every_route(Form form, float p, float q, float r, std::uint32_t want) {
  EXPECT_EQ(bits(portable(form, p, q, r)), want);
  EXPECT_EQ(bits(soft(form, p, q, r)), want);
#ifdef GAUSS_HAVE_X87
  EXPECT_EQ(bits(x87(form, p, q, r)), want);
#endif
#ifdef GAUSS_HAVE_GMP
  Q exact;
  EXPECT_EQ(testing_support::round_single_bits(x87_exact(form, p, q, r, &exact)), want);
  return testing_support::round_single_bits(exact);
#else
  return want;
#endif
}

// Double-rounding traps: the exact value lies just off a midpoint between
// two singles, within half a 64-bit last place, so the x87 lands on the
// midpoint and its tie to even goes the other way from a single rounding.
// Built from 2391991 * 14709241 = 2^45 - 1, a product of 45 bits set against
// an operand two dozen binary orders larger; the (b - s)/a cases were found
// by a search over exact rationals.
struct Trap {
  Form form;
  std::uint32_t p, q, r;
  std::uint32_t x87;      // what the x87 stores
  std::uint32_t correct;  // the single nearest the exact value
};
const Trap kTraps[] = {
    {Form::kSubMul, 0x4B000001u, 0x3E91FEDCu, 0x3FE071F9u, 0x4B000000u, 0x4B000001u},
    {Form::kSubMul, 0x4B000001u, 0xBE91FEDCu, 0x3FE071F9u, 0x4B000002u, 0x4B000001u},
    {Form::kSubMul, 0xDF000001u, 0xD291FEDCu, 0x3FE071F9u, 0xDF000000u, 0xDF000001u},
    {Form::kSubMul, 0x19000001u, 0x0C91FEDCu, 0x3FE071F9u, 0x19000000u, 0x19000001u},
    // Just below the overflow threshold: the x87 overflows, a single
    // rounding would not.
    {Form::kSubMul, 0x7F7FFFFFu, 0xD891FEDCu, 0x59E071F9u, 0x7F800000u, 0x7F7FFFFFu},
    // A subnormal result, at the subnormal precision.
    {Form::kSubMul, 0x007FFFFFu, 0x1991FEDCu, 0x1A6071F9u, 0x007FFFFEu, 0x007FFFFFu},
    {Form::kMulAdd, 0x3E91FEDCu, 0xBFE071F9u, 0x4B000001u, 0x4B000000u, 0x4B000001u},
    {Form::kMulAdd, 0x3E91FEDCu, 0x3FE071F9u, 0x4B000001u, 0x4B000002u, 0x4B000001u},
    // Subnormal sum whose tie goes up into the normal range.
    {Form::kMulAdd, 0x9991FEDCu, 0x1A6071F9u, 0x807FFFFFu, 0x80800000u, 0x807FFFFFu},
    {Form::kMulAdd, 0x1991FEDCu, 0x1A6071F9u, 0x807FFFFFu, 0x807FFFFEu, 0x807FFFFFu},
    {Form::kSubDiv, 0x3FA49449u, 0x28A00001u, 0x3FC164D9u, 0x3F59DB7Au, 0x3F59DB79u},
    {Form::kSubDiv, 0x3FB4B40Au, 0x289FFFFFu, 0x3FDBC8FBu, 0x3F527A80u, 0x3F527A81u},
    {Form::kSubDiv, 0x3F0B02D2u, 0x277FFFFEu, 0x3F876CE3u, 0x3F03639Au, 0x3F03639Bu},
};

TEST(ExtendedTrap, MidpointTrapsGiveTheX87Result) {
  for (const Trap& t : kTraps) {
    const float p = single(t.p), q = single(t.q), r = single(t.r);
    SCOPED_TRACE(testing::Message() << name(t.form) << std::hex << " " << t.p << " " << t.q << " "
                                    << t.r);
    ASSERT_NE(t.x87, t.correct);  // it is a trap
    const std::uint32_t nearest = expect_every_route(t.form, p, q, r, t.x87);
#ifdef GAUSS_HAVE_GMP
    EXPECT_EQ(nearest, t.correct);
#else
    (void)nearest;
#endif
  }
}

// The other side of the same coin: the exact value is off a midpoint by
// more than half a 64-bit last place but less than half a 53-bit one, so a
// double lands on the midpoint and the x87 does not. Built from
// 131073 * 262142 = 2^35 - 2.
struct NearMidpoint {
  Form form;
  std::uint32_t p, q, r;
  std::uint32_t x87;   // here also the single nearest the exact value
  std::uint32_t naive;  // float() of the double expression
};
const NearMidpoint kNearMidpoints[] = {
    {Form::kSubMul, 0x4B000001u, 0x48000040u, 0x367FFF80u, 0x4B000001u, 0x4B000000u},
    {Form::kSubMul, 0xE9000001u, 0xD7000040u, 0x457FFF80u, 0xE9000001u, 0xE9000000u},
    {Form::kSubMul, 0x007FFFFFu, 0x16000040u, 0x1DFFFF80u, 0x007FFFFFu, 0x007FFFFEu},
    {Form::kMulAdd, 0x48000040u, 0xB67FFF80u, 0x4B000001u, 0x4B000001u, 0x4B000000u},
    {Form::kMulAdd, 0x3E000040u, 0x407FFF80u, 0xCB000001u, 0xCB000001u, 0xCB000000u},
};

TEST(ExtendedTrap, NearMidpointsADoubleCannotTell) {
  for (const NearMidpoint& t : kNearMidpoints) {
    const float p = single(t.p), q = single(t.q), r = single(t.r);
    SCOPED_TRACE(testing::Message() << name(t.form) << std::hex << " " << t.p << " " << t.q << " "
                                    << t.r);
    const double d = t.form == Form::kSubMul ? static_cast<double>(p) - static_cast<double>(q) * r
                                             : static_cast<double>(p) * q + static_cast<double>(r);
    ASSERT_EQ(bits(static_cast<float>(d)), t.naive);
    // Here the x87 result is also the single nearest the exact value.
    EXPECT_EQ(expect_every_route(t.form, p, q, r, t.x87), t.x87);
  }
}

// A double on a midpoint only because it was rounded, while the sum the
// x87 forms is exact in 64 bits: with a = 2 and b*m = -(k 2^-23 + s 2^-52),
// k odd and s = +-1, a - b*m = 2 + k 2^-23 + s 2^-52 needs 54 bits, and its
// double ties to the midpoint 2 + k 2^-23 of two singles; the x87 keeps
// the 2^-52 and rounds away from the midpoint, up for s = 1 and down for
// s = -1, one of which is not the midpoint's tie to even. Its mirror image,
// 2 + b*m = 2 - k 2^-23 - s 2^-52, lies below 2 and is exact in double: a
// test of exactness on the wrong sum passes it. The same for a*x + s with
// a*x = +(k 2^-23 + s 2^-52) and s = 2, and for the negated forms.
//
// b*m = (k 2^29 + s) 2^-52 is a product of two singles where k 2^29 + s
// factors into two integers below 2^24: for an odd u, v = s / u modulo
// 2^29, kept where it is below 2^24 and the quotient k is odd.
struct OffMidpoint {
  float b, m;
  int s;
  std::uint64_t k;
};

std::vector<OffMidpoint> off_midpoint_products(int s, int count) {
  std::vector<OffMidpoint> found;
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 29) - 1;
  for (std::uint64_t u = (1u << 23) + 1; static_cast<int>(found.size()) < count; u += 2) {
    std::uint64_t inverse = u;  // Newton's iteration for 1 / u modulo 2^29
    for (int i = 0; i < 5; ++i) inverse = inverse * (2 - u * inverse) & kMask;
    const std::uint64_t v = s > 0 ? inverse : (0 - inverse) & kMask;
    if (v >= (1u << 24) || v == 0) continue;
    const std::uint64_t k = (u * v - static_cast<std::uint64_t>(s)) >> 29;
    if (k % 2 == 0) continue;
    found.push_back({std::ldexp(static_cast<float>(u), -26),
                     std::ldexp(static_cast<float>(v), -26), s, k});
  }
  return found;
}

TEST(ExtendedTrap, ExactSumsOfTheOtherSignAreNoShortcut) {
  // The case a search among solver-like triples never met.
  EXPECT_EQ(expect_every_route(Form::kSubMul, 2.0f, 1.5398784875869751f, -0.013160428032279015f,
                               0x40014C07u),
            0x40014C07u);
  int ties_the_other_way = 0;
  for (const int s : {1, -1}) {
    for (const OffMidpoint& c : off_midpoint_products(s, 12)) {
      SCOPED_TRACE(testing::Message() << std::hex << bits(c.b) << " " << bits(c.m) << " s " << s);
      const double midpoint = 2.0 + std::ldexp(static_cast<double>(c.k), -23);
      ASSERT_EQ(static_cast<double>(c.b) * c.m, midpoint - 2.0 + std::ldexp(s, -52));
      // The x87 keeps the 2^-52: up for s = 1, down for s = -1.
      const float away = static_cast<float>(midpoint + std::ldexp(s, -23));  // exact
      ties_the_other_way += bits(static_cast<float>(midpoint)) != bits(away);
      expect_every_route(Form::kSubMul, 2.0f, c.b, -c.m, bits(away));
      expect_every_route(Form::kSubMul, -2.0f, c.b, c.m, bits(-away));
      expect_every_route(Form::kSubMul, 2.0f, -c.b, c.m, bits(away));
      expect_every_route(Form::kMulAdd, c.b, c.m, 2.0f, bits(away));
      expect_every_route(Form::kMulAdd, -c.b, c.m, -2.0f, bits(-away));
    }
  }
  // Ties to even go both ways among the cases, so a shortcut shows in either.
  EXPECT_GT(ties_the_other_way, 0);
  EXPECT_LT(ties_the_other_way, 24);
}

// A quotient of singles that is exactly a midpoint ties to even in both
// roundings; one that is not stays clear of every midpoint.
TEST(ExtendedTrap, QuotientsOnMidpointsTieToEven) {
  struct Case {
    std::uint32_t a, b, want;
  };
  const Case cases[] = {
      {0x00000001u, 0x40000000u, 0x00000000u},  // 2^-149 / 2: tie to 0
      {0x80000003u, 0x40000000u, 0x80000002u},  // -3*2^-149 / 2: tie to -2 units
      {0x00000005u, 0xC0000000u, 0x80000002u},  // 5*2^-149 / -2: tie to -2 units
      {0x4B7FFFFFu, 0x40000000u, 0x4AFFFFFFu},  // (2^24 - 1) / 2 is exact
      {0x3F800001u, 0x4B800000u, 0x33800001u},  // (1 + 2^-23) / 2^24
      {0x7F7FFFFFu, 0x3F000000u, 0x7F800000u},  // overflow
      {0x3F800000u, 0x40400000u, 0x3EAAAAABu},  // 1/3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(arith::ext_div(single(c.a), single(c.b))), c.want) << std::hex << c.a;
    EXPECT_EQ(bits(soft(Form::kDiv, single(c.a), single(c.b), 0)), c.want) << std::hex << c.a;
#ifdef GAUSS_HAVE_X87
    EXPECT_EQ(bits(testing_support::x87_div(single(c.a), single(c.b))), c.want) << std::hex << c.a;
#endif
  }
}

// Zeros, infinities and NaNs in every position.
constexpr std::uint32_t kSpecials[] = {
    0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u,
    0x3F800000u, 0xC0200000u, 0x00000003u, 0x7F7FFFFFu};

TEST(ExtendedSpecials, InvalidOperationsGiveTheNegativeDefaultNaN) {
  const float inf = single(0x7F800000u), zero = 0.0f;
  struct Case {
    const char* what;
    float got;
  };
  const Case cases[] = {
      {"inf - inf*1", arith::ext_sub_mul(inf, inf, 1.0f)},
      {"1 - 0*inf", arith::ext_sub_mul(1.0f, zero, inf)},
      {"inf*1 + -inf", arith::ext_mul_add(inf, 1.0f, -inf)},
      {"0*-inf + 1", arith::ext_mul_add(zero, -inf, 1.0f)},
      {"0/0", arith::ext_div(zero, -zero)},
      {"inf/-inf", arith::ext_div(inf, -inf)},
      {"(inf - inf)/1", arith::ext_sub_div(inf, inf, 1.0f)},
      {"(1 - 1)/0", arith::ext_sub_div(1.0f, 1.0f, zero)},
      {"(inf - 0)/inf", arith::ext_sub_div(inf, zero, inf)},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(c.got), 0xFFC00000u) << c.what;
}

TEST(ExtendedSpecials, NaNsPassThroughAndThePositiveWinsATie) {
  const float pnan = single(0x7FC00000u), nnan = single(0xFFC00000u), inf = single(0x7F800000u);
  struct Case {
    const char* what;
    float got;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"1 - (-NaN)*2 keeps the sign", arith::ext_sub_mul(1.0f, nnan, 2.0f), 0xFFC00000u},
      {"+NaN - 0*inf: positive beats default", arith::ext_sub_mul(pnan, 0.0f, inf),
       0x7FC00000u},
      {"-NaN - 0*inf", arith::ext_sub_mul(nnan, 0.0f, inf), 0xFFC00000u},
      {"-NaN - (+NaN)*1", arith::ext_sub_mul(nnan, pnan, 1.0f), 0x7FC00000u},
      {"+NaN * -NaN + 0", arith::ext_mul_add(pnan, nnan, 0.0f), 0x7FC00000u},
      {"-NaN / +NaN", arith::ext_div(nnan, pnan), 0x7FC00000u},
      {"-NaN / 0", arith::ext_div(nnan, 0.0f), 0xFFC00000u},
      {"(1 - -NaN)/-NaN", arith::ext_sub_div(1.0f, nnan, nnan), 0xFFC00000u},
      {"payload: larger significand wins", arith::ext_div(pnan, single(0xFFC00001u)),
       0xFFC00001u},
      {"1/-0", arith::ext_div(1.0f, -0.0f), 0xFF800000u},
      {"(-0 - 1)/0", arith::ext_sub_div(-0.0f, 1.0f, 0.0f), 0xFF800000u},
      {"-0 - 0*1", arith::ext_sub_mul(-0.0f, 0.0f, 1.0f), 0x80000000u},
      {"-0 - (-0)*1", arith::ext_sub_mul(-0.0f, -0.0f, 1.0f), 0x00000000u},
      {"-0*1 + -0", arith::ext_mul_add(-0.0f, 1.0f, -0.0f), 0x80000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(c.got), c.want) << c.what;
}

// Every combination of the special operands: the layer, the integer path
// and (on x86-64) the x87 unit agree.
TEST(ExtendedSpecials, AllCombinationsAgree) {
  for (Form f : {Form::kSubMul, Form::kMulAdd, Form::kDiv, Form::kSubDiv}) {
    for (std::uint32_t p : kSpecials) {
      for (std::uint32_t q : kSpecials) {
        for (std::uint32_t r : kSpecials) {
          const float fp = single(p), fq = single(q), fr = single(r);
          const std::uint32_t got = bits(portable(f, fp, fq, fr));
          EXPECT_EQ(got, bits(soft(f, fp, fq, fr))) << name(f) << std::hex << " " << p << " " << q
                                                    << " " << r;
#ifdef GAUSS_HAVE_X87
          EXPECT_EQ(got, bits(x87(f, fp, fq, fr))) << name(f) << std::hex << " " << p << " " << q
                                                   << " " << r;
#endif
        }
      }
    }
  }
}

// Operand triples for the random comparisons, by family.
class Triples {
 public:
  explicit Triples(std::uint64_t seed) : rng_(seed) {}

  void next(Form f, float& p, float& q, float& r) {
    auto& rng = rng_;
    switch (rng() % 4) {
      case 0:  // anything, specials included
        p = any(rng);
        q = any(rng);
        r = any(rng);
        return;
      case 1:  // ordinary magnitudes, full significands
        p = ordinary(rng);
        q = ordinary(rng);
        r = ordinary(rng);
        return;
      case 2:  // cancellation: the two terms nearly equal
        p = ordinary(rng);
        q = ordinary(rng);
        r = ordinary(rng);
        if (f == Form::kSubMul) p = nudge(product(q, r), rng);
        if (f == Form::kMulAdd) r = -nudge(product(p, q), rng);
        if (f == Form::kDiv || f == Form::kSubDiv) p = nudge(q, rng);
        return;
      default:  // a product that nearly sits at half a last place of the other term
        near_midpoint(f, p, q, r, rng);
        return;
    }
  }

 private:
  // Zeros of both signs, subnormals, huge values, any bit pattern,
  // infinities, the two quiet NaNs, small integers.
  static float any(std::mt19937_64& rng) {
    const std::uint32_t sign = static_cast<std::uint32_t>(rng() & 1) << 31;
    const auto u = static_cast<std::uint32_t>(rng());
    switch (rng() % 8) {
      case 0: return single(sign);
      case 1: return single(sign | (u & 0x7FFFFFu));
      case 2: return single(sign | (0x7E000000u + u % 0x01000000u));
      case 3: return single(sign | (0x7F800000u + (rng() % 2 == 0 ? 0 : 0x400000u)));
      case 4: return static_cast<float>(static_cast<int>(u % 41) - 20);
      default: return (u & 0x7F800000u) == 0x7F800000u ? 1.0f : single(u);
    }
  }
  static float ordinary(std::mt19937_64& rng) {
    const std::uint32_t exp = 127 - 40 + static_cast<std::uint32_t>(rng() % 80);
    return single(((rng() & 1u) << 31) | (exp << 23) | (rng() & 0x7FFFFFu));
  }
  static float product(float q, float r) {
    return static_cast<float>(static_cast<double>(q) * static_cast<double>(r));
  }
  static float nudge(float v, std::mt19937_64& rng) {
    const auto u = static_cast<std::int64_t>(bits(v)) + static_cast<std::int64_t>(rng() % 5) - 2;
    return single(static_cast<std::uint32_t>(u));
  }
  // A product 2^e * (1 + under 2^-24) set against a term whose last place is
  // 2^(e+1): the exact value sits close to a midpoint, often closer than a
  // double can tell.
  static void near_midpoint(Form f, float& p, float& q, float& r, std::mt19937_64& rng) {
    const auto b = static_cast<std::uint32_t>((rng() % (1u << 23)) | (1u << 23));
    const auto target = static_cast<double>(std::uint64_t{1} << 47);
    const auto m = static_cast<std::uint32_t>(target / b + 0.5);
    if (m >= (1u << 24)) {
      p = q = r = 1.0f;
      return;
    }
    const int e = static_cast<int>(rng() % 200) - 100;
    const float fb = std::ldexp(static_cast<float>(b), -23 + (e / 2));
    const float fm = std::ldexp(static_cast<float>(m), -24 + (e - e / 2)) * ((rng() & 1) ? 1 : -1);
    const auto a = static_cast<std::uint32_t>((rng() % (1u << 23)) | (1u << 23));
    const float fa = std::ldexp(static_cast<float>(a), e + 1);
    if (f == Form::kMulAdd) {
      p = fb, q = fm, r = fa;
    } else {
      p = fa, q = fb, r = fm;
    }
  }

  std::mt19937_64 rng_;
};

// Under an emulator the samples are thinner.
const int kScale = testing_support::emulated() ? 10 : 1;

// The layer against the integer path (every platform) and the x87 unit
// (x86-64), bit for bit; a sample of results also against exact rounding.
TEST(ExtendedRandom, PortableMatchesSoftAndX87) {
  struct Plan {
    Form form;
    int count;
  };
  const Plan plans[] = {{Form::kSubMul, 4000000 / kScale},
                        {Form::kMulAdd, 1500000 / kScale},
                        {Form::kDiv, 1000000 / kScale},
                        {Form::kSubDiv, 500000 / kScale}};
  for (const Plan& plan : plans) {
    Triples gen(1000 + static_cast<int>(plan.form));
    int naive_wrong = 0, failures = 0;
    for (int i = 0; i < plan.count && failures < 10; ++i) {
      float p, q, r;
      gen.next(plan.form, p, q, r);
      const std::uint32_t got = bits(portable(plan.form, p, q, r));
      const std::uint32_t want_soft = bits(soft(plan.form, p, q, r));
      if (got != want_soft) {
        ++failures;
        ADD_FAILURE() << name(plan.form) << " soft " << std::hex << bits(p) << " " << bits(q)
                      << " " << bits(r) << ": " << got << " vs " << want_soft;
      }
#ifdef GAUSS_HAVE_X87
      const std::uint32_t want_x87 = bits(x87(plan.form, p, q, r));
      if (got != want_x87) {
        ++failures;
        ADD_FAILURE() << name(plan.form) << " x87 " << std::hex << bits(p) << " " << bits(q)
                      << " " << bits(r) << ": " << got << " vs " << want_x87;
      }
#endif
#ifdef GAUSS_HAVE_GMP
      if (i % 31 == 0 && (got & 0x7FFFFFFFu) != 0 && (got & 0x7F800000u) != 0x7F800000u) {
        Q exact;
        const Q rounded = x87_exact(plan.form, p, q, r, &exact);
        if (rounded.sign() != 0 && testing_support::round_single_bits(rounded) != got) {
          ++failures;
          ADD_FAILURE() << name(plan.form) << " gmp " << std::hex << bits(p) << " " << bits(q)
                        << " " << bits(r);
        }
      }
#endif
      if (plan.form == Form::kSubMul) {
        const double d = static_cast<double>(p) - static_cast<double>(q) * r;
        naive_wrong += bits(static_cast<float>(d)) != got;
      }
    }
    EXPECT_EQ(failures, 0) << name(plan.form);
    // The families meet the double-rounding traps: there the layer must
    // differ from a plain double rounded to a single, and be right.
    if (plan.form == Form::kSubMul) {
      EXPECT_GT(naive_wrong, 0) << "no case where float(a - b*m) in double is wrong";
    }
  }
}

}  // namespace

}  // namespace gauss
