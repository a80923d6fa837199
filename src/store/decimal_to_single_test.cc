#include "store/decimal_to_single.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/bits.h"

namespace gauss::store {
namespace {

using testing_support::bits;

struct Case {
  bool negative;
  std::uint64_t digits;
  std::int64_t exp10;
  std::uint32_t bits;
};

// Expected bits by exact reasoning (see each comment).
constexpr Case kCases[] = {
    // A zero mantissa is a zero of the sign, whatever the exponent.
    {false, 0, 0, 0x00000000},
    {true, 0, 0, 0x80000000},
    {false, 0, 1'000'000'000'000, 0x00000000},
    {true, 0, -1'000'000'000'000, 0x80000000},
    // Exponents that wrap nothing: beyond every single.
    {false, 1, INT64_MAX, 0x7F800000},
    {true, 999'999'999'999'999'999, INT64_MAX, 0xFF800000},
    {false, 999'999'999'999'999'999, INT64_MIN, 0x00000000},
    {true, 1, INT64_MIN, 0x80000000},
    // 10^38 is finite, 10^39 is not; 4 * 10^38 >= 2^128.
    {false, 1, 38, 0x7E967699},
    {false, 4, 38, 0x7F800000},
    {false, 1, 39, 0x7F800000},
    // The largest mantissa at the lowest exponent with a nonzero result:
    // 999999999999999999e-63 ~ 0.71 * 2^-149, below it, so a zero;
    // 999999999999999999e-62 ~ 7.1 * 2^-149 rounds to 7.
    {false, 999'999'999'999'999'999, -63, 0x00000000},
    {false, 999'999'999'999'999'999, -62, 0x00000007},
    {true, 1, -45, 0x80000000},  // 0.71 * 2^-149
    {true, 2, -45, 0x80000001},  // 1.43 * 2^-149
    // 2^24 + 1 and 2^24 + 3: exact midpoints, ties to even.
    {false, 16'777'217, 0, 0x4B800000},
    {false, 16'777'219, 0, 0x4B800002},
    // 2^53 + 1: beyond the double fast path, exact here: 2^53 as a single.
    {false, 9'007'199'254'740'993, 0, 0x5A000000},
    // 1.5 * 2^-149 = 2.1019476964872256063855...e-45, a subnormal midpoint:
    // the 18-digit integers on either side of it round to 1 and 2 units.
    {false, 210'194'769'648'722'560, -62, 0x00000001},
    {false, 210'194'769'648'722'561, -62, 0x00000002},
    // 2^127 = 1.70141183460469231731...e38: the 18-digit integer times
    // 10^21 is within eight 64-bit units below it and rounds up to 2^127
    // as a single; one unit more in the 18th digit is above it: toward zero.
    {false, 170'141'183'460'469'231, 21, 0x7F000000},
    {false, 170'141'183'460'469'232, 21, 0x7F000000},
    // The largest single is (2^24 - 1) * 2^104; everything from it to
    // 2^128 truncates to it.
    {false, 340'282'366'920'938'463, 21, 0x7F7FFFFF},
    {true, 340'282'366'920'938'463, 21, 0xFF7FFFFF},
    {false, 340'282'366'920'938'464, 21, 0x7F800000},
};

TEST(DecimalToSingle, TableOfCases) {
  for (const Case& c : kCases) {
    EXPECT_EQ(bits(decimal_to_single(c.negative, c.digits, c.exp10)), c.bits)
        << (c.negative ? "-" : "") << c.digits << "e" << c.exp10 << std::hex << " got 0x"
        << bits(decimal_to_single(c.negative, c.digits, c.exp10));
  }
}

// Whatever the route (double fast path or integer path), the sign only
// flips the sign bit.
TEST(DecimalToSingle, SignFlipsOnlyTheSignBit) {
  std::uint64_t digits = 1;
  for (int i = 0; i < 18; ++i, digits = digits * 10 + static_cast<unsigned>(i % 10)) {
    for (std::int64_t e = -70; e <= 45; ++e) {
      EXPECT_EQ(bits(decimal_to_single(true, digits, e)),
                bits(decimal_to_single(false, digits, e)) | 0x80000000u)
          << digits << "e" << e;
    }
  }
}

}  // namespace
}  // namespace gauss::store
