// The 128-bit integers round_pack and its callers work in: hand-checked
// edges, and the portable form against the compiler's builtin type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "arith/uint128.h"

namespace gauss {

namespace {

using arith::Uint128;

constexpr std::uint64_t kOnes = ~std::uint64_t{0};
// kOnes is 2^64 - 1, where adding one must carry, and kTop is 2^63, the highest bit of a word.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

TEST(Uint128, HandCheckedEdges) {
  namespace p = arith;
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  EXPECT_EQ(p::mul_64x64(kOnes, kOnes), (Uint128{kOnes - 1, 1}));
  // Uint128 is written high word first, so {1, 0} is 2^64. Only the product of the two upper
  // halves is nonzero here.
  EXPECT_EQ(p::mul_64x64(std::uint64_t{1} << 32, std::uint64_t{1} << 32), (Uint128{1, 0}));
  EXPECT_EQ(p::add({0, kOnes}, {0, 1}), (Uint128{1, 0}));
  // Sums wrap modulo 2^128: the carry out of the high word is dropped.
  EXPECT_EQ(p::add({kOnes, kOnes}, {0, 1}), (Uint128{0, 0}));
  EXPECT_EQ(p::sub({1, 0}, {0, 1}), (Uint128{0, kOnes}));
  // The borrow passes through both words, so 0 - 1 wraps to 2^128 - 1.
  EXPECT_EQ(p::sub({0, 0}, {0, 1}), (Uint128{kOnes, kOnes}));
  // The high word decides first: 2^64 - 1 is below 2^64 although its low word is the larger.
  EXPECT_LT((Uint128{0, kOnes}), (Uint128{1, 0}));
  EXPECT_GT((Uint128{1, 0}), (Uint128{0, kOnes}));
  // Zero has a defined count, the full width.
  EXPECT_EQ(p::countl_zero({0, 0}), 128);
  EXPECT_EQ(p::countl_zero({0, 1}), 127);
  EXPECT_EQ(p::countl_zero({1, 0}), 63);
  // A shift by exactly 64 moves a whole word. C++ leaves a 64-bit shift by 64 undefined, so this
  // count is an edge of its own.
  EXPECT_EQ(p::shift_left({0, kOnes}, 64), (Uint128{kOnes, 0}));
  // 3 has bits 0 and 1 set: bit 0 lands on bit 127 and bit 1 falls off the top.
  EXPECT_EQ(p::shift_left({0, 3}, 127), (Uint128{kTop, 0}));
  EXPECT_EQ(p::shift_right({kOnes, 0}, 127), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right({1, 0}, 1), (Uint128{0, kTop}));
  // Jamming: what leaves the window shows in bit 0, and only then.
  EXPECT_EQ(p::shift_right_jam({0, 2}, 1), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({0, 3}, 1), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({0, 4}, 1), (Uint128{0, 2}));
  // 5 >> 1 is 2 and a one is lost, so bit 0 is set and gives 3; 4 >> 1 loses only a zero and stays
  // 2.
  EXPECT_EQ(p::shift_right_jam({0, 5}, 1), (Uint128{0, 3}));
  EXPECT_EQ(p::shift_right_jam({1, 0}, 64), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({1, 1}, 64), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({2, 1}, 64), (Uint128{0, 3}));
  EXPECT_EQ(p::shift_right_jam({1, 0}, 65), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({kTop, 0}, 127), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({kTop, 1}, 127), (Uint128{0, 1}));
  // From 128 on no bit is left in the window: a nonzero value gives 1 and zero stays 0, however
  // large the count.
  EXPECT_EQ(p::shift_right_jam({0, 1}, 128), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({0, 1}, 500), (Uint128{0, 1}));
  EXPECT_EQ(p::shift_right_jam({0, 0}, 500), (Uint128{0, 0}));
  EXPECT_EQ(p::shift_right_jam({5, 7}, 0), (Uint128{5, 7}));
  // (2^64 - 1)^2 + 2^64 - 2: the largest quotient with the largest remainder.
  auto q = p::div_128_by_64({kOnes - 1, kOnes}, kOnes);
  // The dividend's high word, 2^64 - 2, is just below the divisor. That is what keeps the quotient
  // within 64 bits.
  EXPECT_EQ(q.quotient, kOnes);
  EXPECT_EQ(q.remainder, kOnes - 1);
  // 2^127 / (2^63 + 1) = 2^64 - 2, remainder 2: the estimate needs correcting.
  q = p::div_128_by_64({kTop, 0}, kTop + 1);
  EXPECT_EQ(q.quotient, kOnes - 1);
  EXPECT_EQ(q.remainder, 2u);
  q = p::div_128_by_64({0, 1000}, 7);
  EXPECT_EQ(q.quotient, 142u);
  EXPECT_EQ(q.remainder, 6u);
  // 10^38 / 10^19 = 10^19; 2^128 - 1 = 3 * 0x5555...5 = (2^64 - 1) * (2^64 + 1).
  const auto tens = p::div_rem(p::mul_64x64(10000000000000000000u, 10000000000000000000u),
                               10000000000000000000u);
  EXPECT_EQ(tens.quotient, (Uint128{0, 10000000000000000000u}));
  EXPECT_EQ(tens.remainder, 0u);
  const auto wide = p::div_rem({kOnes, kOnes}, 3);
  EXPECT_EQ(wide.quotient, (Uint128{0x5555555555555555u, 0x5555555555555555u}));
  EXPECT_EQ(wide.remainder, 0u);
  const auto one = p::div_rem({kOnes, kOnes}, kOnes);
  // The quotient is 2^64 + 1, so its high word is used too, which a 64-bit quotient could not
  // hold.
  EXPECT_EQ(one.quotient, (Uint128{1, 1}));
  EXPECT_EQ(one.remainder, 0u);
}

// Operands that reach the carries and the corrections: zeros, ones, powers
// of two and their neighbours, half-width values, and random bits.
std::uint64_t edgy(std::mt19937_64& rng) {
  // Half the draws fall to default and are plain random bits; each of the four special cases takes
  // one in eight.
  switch (rng() % 8) {
    case 0: {
      const std::uint64_t picks[] = {0,         1,           2,           0xFFFFFFFFu,
                                     1ull << 32, (1ull << 32) + 1, kTop,        kTop - 1,
                                     kTop + 1,  kOnes,       kOnes - 1,   0x8000000080000000u};
      return picks[rng() % (sizeof picks / sizeof picks[0])];
    }
    case 1:
      // The count stays within 0 to 63, so the shift is defined.
      return rng() >> (rng() % 64);  // any width
    case 2:
      // The top bit is forced on, so clearing the low half can't leave zero.
      return (rng() | kTop) & ~std::uint64_t{0xFFFFFFFF};  // low half zero
    case 3:
      return rng() | 0xFFFFFFFFu;  // low half ones
    default:
      return rng();
  }
}

#ifdef GAUSS_HAVE_BUILTIN_UINT128

namespace portable = arith::uint128_portable;
namespace builtin = arith::uint128_builtin;

TEST(Uint128, PortableFormMatchesTheBuiltinBitForBit) {
  std::mt19937_64 rng(128);
  int failures = 0;
  // y serves the message alone: a multiplier, divisor, shift count or the low word of a second
  // summand.
  auto check = [&](const char* what, Uint128 got, Uint128 want, Uint128 x, std::uint64_t y) {
    if (got != want && ++failures <= 10) {
      ADD_FAILURE() << what << std::hex << " x " << x.hi << ":" << x.lo << " y " << y << ": "
                    << got.hi << ":" << got.lo << " vs " << want.hi << ":" << want.lo;
    }
  };
  // The fixed seed repeats the same operands in each run. The round with the first mismatch is
  // still finished, so other operations that fail on the same operands are reported as well.
  for (int t = 0; t < 1000000 && failures == 0; ++t) {
    const Uint128 x{edgy(rng), edgy(rng)};
    const Uint128 y{edgy(rng), edgy(rng)};
    // Plain shifts get counts from 0 to 127; the jamming shift also gets counts up to 299, past
    // the full width.
    const int n = static_cast<int>(rng() % 128);
    const int far = static_cast<int>(rng() % 300);
    check("mul", portable::mul_64x64(x.lo, y.lo), builtin::mul_64x64(x.lo, y.lo), x, y.lo);
    check("mul hi", portable::mul_64x64(x.hi, y.hi), builtin::mul_64x64(x.hi, y.hi), x, y.hi);
    check("add", portable::add(x, y), builtin::add(x, y), x, y.lo);
    check("sub", portable::sub(x, y), builtin::sub(x, y), x, y.lo);
    check("shl", portable::shift_left(x, n), builtin::shift_left(x, n), x, n);
    check("shr", portable::shift_right(x, n), builtin::shift_right(x, n), x, n);
    check("jam", portable::shift_right_jam(x, n), builtin::shift_right_jam(x, n), x, n);
    check("jam far", portable::shift_right_jam(x, far), builtin::shift_right_jam(x, far), x, far);
    // A divisor of any width, a dividend whose quotient fits 64 bits.
    const std::uint64_t d = y.lo != 0 ? y.lo : 1;
    // The high word must be below d for the quotient to fit. One time in four it is d - 1, the
    // largest allowed; for d = 1 both choices give 0.
    const Uint128 n_fit{rng() % 4 == 0 ? d - 1 : x.hi % d, x.lo};
    const auto got = portable::div_128_by_64(n_fit, d);
    const auto want = builtin::div_128_by_64(n_fit, d);
    // Quotient and remainder travel as the two words of one Uint128, so a single check compares
    // both.
    check("div", {got.quotient, got.remainder}, {want.quotient, want.remainder}, n_fit, d);
  }
  EXPECT_EQ(failures, 0);
}

#endif  // GAUSS_HAVE_BUILTIN_UINT128

// The wide division: quotient * d + remainder gives the dividend back.
TEST(Uint128, WideDivisionRecomposes) {
  std::mt19937_64 rng(129);
  for (int t = 0; t < 200000; ++t) {
    const Uint128 n{edgy(rng), edgy(rng)};
    // Zero is raised to 1, since a division by zero has no result to test.
    const std::uint64_t d = std::max<std::uint64_t>(edgy(rng), 1);
    const auto r = arith::div_rem(n, d);
    // Recomposing alone would also accept a quotient one too small with a remainder d too large;
    // this bound rules that out.
    ASSERT_LT(r.remainder, d);
    // quotient.hi * d does not overflow: it is at most n.hi.
    const Uint128 back = arith::add(
        arith::add(arith::mul_64x64(r.quotient.lo, d), {r.quotient.hi * d, 0}),
        {0, r.remainder});
    // For {7, 0} / 2 the quotient is {3, 2^63}: the low product gives {1, 0}, the high one adds
    // {6, 0}, and {7, 0} is back.
    ASSERT_EQ(back, n) << std::hex << n.hi << ":" << n.lo << " / " << d;
  }
}

}  // namespace

}  // namespace gauss
