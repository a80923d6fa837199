#include "report/format_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#ifdef GAUSS_HAVE_GMP
#include <gmp.h>
#endif

#include "support/bits.h"
#include "support/environment.h"

namespace gauss::report {
namespace {

// Bit patterns of the magnitudes around the 18-digit limit.
constexpr std::uint32_t kLast18Digits = 0x5D5E0B6B;  // 999999984306749440, below 10^18
constexpr std::uint32_t kLargest = 0x7F7FFFFF;
constexpr std::uint32_t kSign = 0x80000000;

using testing_support::exhaustive;
using testing_support::single;

// Under an emulator the samples are thinner.
const bool kEmulated = testing_support::emulated();

// Runs one conversion into a buffer filled with a marker and checks that
// nothing past the returned end (or the documented room) was touched.
template <typename Fn, typename T>
std::string run(Fn fn, T v) {
  char buf[kMaxFormatted + 8];
  std::memset(buf, '#', sizeof buf);
  char* end = fn(buf, v);
  const auto n = static_cast<std::size_t>(end - buf);
  EXPECT_LE(n, kMaxFormatted);
  EXPECT_TRUE(std::all_of(end, buf + sizeof buf, [](char c) { return c == '#'; }));
  return std::string(buf, n);
}

std::string f(float v) { return run(format_f, v); }
std::string plus_f(float v) { return run(format_plus_f, v); }
std::string d(std::int64_t v) { return run(format_d, v); }

struct Case {
  std::uint32_t bits;
  const char* f;       // "%f"
  const char* plus_f;  // "%+f"
};

// Worked out by hand from the bits: the exact value, six decimals with ties to
// even, then for 10^18 and beyond 18 significant digits and at most 40 digits.
constexpr Case kCases[] = {
    {0x00000000, "0.000000", "+0.000000"},
    {0x80000000, "-0.000000", "-0.000000"},
    {0x3F800000, "1.000000", "+1.000000"},
    {0xBFC00000, "-1.500000", "-1.500000"},
    {0x3F000000, "0.500000", "+0.500000"},
    // Ties at the seventh decimal, odd multiples of 2^-7: to even.
    {0x3C000000, "0.007812", "+0.007812"},     // 1/128 = 0.0078125
    {0x3CC00000, "0.023438", "+0.023438"},     // 3/128 = 0.0234375
    {0xBCC00000, "-0.023438", "-0.023438"},    // -3/128
    {0x477FFFFE, "65535.992188", "+65535.992188"},  // 8388607/128 = 65535.9921875
    {0x477FFF7E, "65535.492188", "+65535.492188"},  // 8388543/128 = 65535.4921875
    {0x3D200000, "0.039062", "+0.039062"},     // 5/128 = 0.0390625
    // Around half a millionth: the nearest single is just below it.
    {0x350637BD, "0.000000", "+0.000000"},     // 4.99999987e-7
    {0x350637BE, "0.000001", "+0.000001"},     // 5.00000044e-7
    {0x35A7C5AC, "0.000001", "+0.000001"},     // 1.24999997e-6 (nearest to 1.25e-6)
    {0x00000001, "0.000000", "+0.000000"},     // 2^-149
    {0x80000001, "-0.000000", "-0.000000"},    // -2^-149
    {0xB4D6BF95, "-0.000000", "-0.000000"},    // -4e-7
    {0xB50637BD, "-0.000000", "-0.000000"},    // -4.99999987e-7
    {0xB3000000, "-0.000000", "-0.000000"},    // -2^-25, a residue under the diagonal
    {0x4B7FFFFF, "16777215.000000", "+16777215.000000"},
    {0x4B800000, "16777216.000000", "+16777216.000000"},  // 2^24
    {0x4B000001, "8388609.000000", "+8388609.000000"},
    {0x4AFFFFFF, "8388607.500000", "+8388607.500000"},
    // Up to 18 integer digits every digit shows.
    {0x5D5E0B6A, "999999915587272704.000000", "+999999915587272704.000000"},
    {kLast18Digits, "999999984306749440.000000", "+999999984306749440.000000"},
    // 1000000053026226176: the 18th digit rounds up, the 19th prints as 0.
    {0x5D5E0B6C, "1000000053026226180.000000", "+1000000053026226180.000000"},
    {0xDD5E0B6C, "-1000000053026226180.000000", "-1000000053026226180.000000"},
    // 2^64 = 18446744073709551616.
    {0x5F800000, "18446744073709551600.000000", "+18446744073709551600.000000"},
    // 2^100 = 1267650600228229401496703205376.
    {0x71800000, "1267650600228229400000000000000.000000",
     "+1267650600228229400000000000000.000000"},
    // 9999999790214767953607394487959552: 34 integer digits and 6 decimals.
    {0x77F684DF, "9999999790214767950000000000000000.000000",
     "+9999999790214767950000000000000000.000000"},
    // 99999994188327561679933120182222848: 35 digits leave 5 decimals.
    {0x799A130B, "99999994188327561700000000000000000.00000",
     "+99999994188327561700000000000000000.00000"},
    // 100000004091847875962975319375216640: 36 digits, 4 decimals.
    {0x799A130C, "100000004091847876000000000000000000.0000",
     "+100000004091847876000000000000000000.0000"},
    // 9999999933815812510711506376257961984: 37 digits, 3 decimals.
    {0x7CF0BDC2, "9999999933815812510000000000000000000.000",
     "+9999999933815812510000000000000000000.000"},
    // 99999996802856924650656260769173209088: 38 digits, 2 decimals.
    {0x7E967699, "99999996802856924700000000000000000000.00",
     "+99999996802856924700000000000000000000.00"},
    // 340282346638528859811704183484516925440: 39 digits, 1 decimal.
    {kLargest, "340282346638528860000000000000000000000.0",
     "+340282346638528860000000000000000000000.0"},
    {kLargest | kSign, "-340282346638528860000000000000000000000.0",
     "-340282346638528860000000000000000000000.0"},
    // Infinities and NaNs: their own sign, no decimals, another plus under %+f.
    {0x7F800000, "+INF", "++INF"},
    {0xFF800000, "-INF", "-INF"},
    {0x7FC00000, "+NAN", "++NAN"},
    {0xFFC00000, "-NAN", "-NAN"},
    {0x7F800001, "+NAN", "++NAN"},  // signalling
    {0xFFFFFFFF, "-NAN", "-NAN"},
};

TEST(FormatNumber, HandDerivedCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << "bits 0x" << c.bits);
    EXPECT_EQ(f(single(c.bits)), c.f);
    EXPECT_EQ(plus_f(single(c.bits)), c.plus_f);
  }
}

TEST(FormatNumber, Integers) {
  const struct {
    std::int64_t v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {16382, "16382"},
      {-1, "-1"},
      {-16383, "-16383"},
      {1000000000000000000, "1000000000000000000"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(d(c.v), c.text) << c.v;
}

// --- Below 10^18: glibc's %f and %+f are the reference. ---

// Checks every pattern in [first, last] with the given stride, both signs;
// returns the number of mismatches and reports the first few.
std::uint64_t compare_with_glibc(std::uint32_t first, std::uint32_t last, std::uint32_t stride) {
  std::uint64_t bad = 0;
  char want[64];
  for (std::uint64_t u = first; u <= last; u += stride) {
    for (std::uint32_t sign : {0u, kSign}) {
      const float v = single(static_cast<std::uint32_t>(u) | sign);
      const double wide = v;
      char got[kMaxFormatted];
      int n = std::snprintf(want, sizeof want, "%f", wide);
      char* end = format_f(got, v);
      bool same = end - got == n && std::memcmp(got, want, static_cast<std::size_t>(n)) == 0;
      n = std::snprintf(want, sizeof want, "%+f", wide);
      end = format_plus_f(got, v);
      same = same && end - got == n && std::memcmp(got, want, static_cast<std::size_t>(n)) == 0;
      if (!same && ++bad <= 5) {
        ADD_FAILURE() << std::hex << "bits 0x" << (u | sign) << ": glibc " << want << ", got "
                      << std::string(got, static_cast<std::size_t>(end - got));
      }
    }
  }
  return bad;
}

TEST(FormatNumber, SampledSweepAgreesWithGlibc) {
  // Every pattern with a stride (an odd one, so every low-bit pattern shows).
  const std::uint32_t stride = kEmulated ? 4999 : 1009;
  EXPECT_EQ(compare_with_glibc(0, kLast18Digits, stride), 0u);
}

TEST(FormatNumber, DenseRegionsAgreeWithGlibc) {
  const std::uint32_t reach = kEmulated ? 1024 : 8192;
  // Around every power of ten from 10^-7 to 10^17.
  for (int k = -7; k <= 17; ++k) {
    const auto center = std::bit_cast<std::uint32_t>(static_cast<float>(std::pow(10.0, k)));
    EXPECT_EQ(compare_with_glibc(center - reach, std::min(center + reach, kLast18Digits), 1), 0u)
        << "10^" << k;
  }
  // Around the half-millionth ties (n + 0.5) * 10^-6 at several magnitudes, where
  // the seventh decimal decides.
  for (double t : {0.5e-6, 1.5e-6, 2.5e-6, 0.0000105, 0.1234565, 1.0000005, 3.1415925, 255.5000005,
                   65535.9999995}) {
    const auto center = std::bit_cast<std::uint32_t>(static_cast<float>(t));
    EXPECT_EQ(compare_with_glibc(center - reach, center + reach, 1), 0u) << t;
  }
  // Exact ties m * 2^-7 (odd m) from 2^-7 up to 2^17, which only even rounding
  // gets right: every one up to 2^9, then a sample.
  std::uint64_t bad_ties = 0;
  const std::uint32_t tie_stride = kEmulated ? 2 * 1021 : 2 * 61;
  for (std::uint32_t m = 1; m < (1u << 24); m += m < (1u << 16) ? 2 : tie_stride) {
    const auto bits = std::bit_cast<std::uint32_t>(std::ldexp(static_cast<float>(m), -7));
    bad_ties += compare_with_glibc(bits, bits, 1);
  }
  EXPECT_EQ(bad_ties, 0u);
  // The subnormals and the smallest normals.
  EXPECT_EQ(compare_with_glibc(0, 0x00800000 + reach, kEmulated ? 4099 : 257), 0u);
}

// Runs body(lo, hi) over [first, last] in chunks that the threads take in
// turn, so that the slow large values do not all fall to one thread.
template <typename Body>
std::uint64_t threaded(std::uint32_t first, std::uint32_t last, Body body) {
  constexpr std::uint64_t kChunk = 1 << 20;
  const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::atomic<std::uint64_t> next{first};
  std::atomic<std::uint64_t> bad{0};
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (std::uint64_t lo; (lo = next.fetch_add(kChunk)) <= last;) {
        const std::uint64_t hi = std::min<std::uint64_t>(lo + kChunk - 1, last);
        bad += body(static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi));
      }
    });
  }
  for (auto& t : pool) t.join();
  return bad;
}

// The whole sweeps take minutes; they run when GAUSS_EXHAUSTIVE=1 is set.
TEST(FormatNumber, ExhaustiveAgreesWithGlibc) {
  if (!exhaustive()) GTEST_SKIP() << "set GAUSS_EXHAUSTIVE=1 for every pattern below 10^18";
  EXPECT_EQ(threaded(0, kLast18Digits,
                     [](std::uint32_t lo, std::uint32_t hi) { return compare_with_glibc(lo, hi, 1); }),
            0u);
}

// --- From 10^18 on: the exact integer's decimal string, rounded as text. ---

// The exact decimal digits of a finite single of at least 2^24.
std::string exact_digits(std::uint32_t bits) {
  const std::uint32_t m = (bits & 0x7FFFFF) | 0x800000;
  const int shift = static_cast<int>((bits >> 23) & 0xFF) - 150;
#ifdef GAUSS_HAVE_GMP
  mpz_t z;
  mpz_init_set_ui(z, m);
  mpz_mul_2exp(z, z, static_cast<mp_bitcnt_t>(shift));
  std::string s(mpz_sizeinbase(z, 10) + 1, '\0');
  mpz_get_str(s.data(), 10, z);
  mpz_clear(z);
  s.resize(std::strlen(s.c_str()));
  return s;
#else
  // Doubling the decimal string, apart from any 128-bit arithmetic.
  std::string s = std::to_string(m);
  for (int i = 0; i < shift; ++i) {
    int carry = 0;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
      const int twice = (*it - '0') * 2 + carry;
      *it = static_cast<char>('0' + twice % 10);
      carry = twice / 10;
    }
    if (carry != 0) s.insert(s.begin(), '1');
  }
  return s;
#endif
}

// The expected %f text of a magnitude of at least 10^18 from its exact digits.
std::string expected_huge(std::uint32_t bits) {
  std::string s = exact_digits(bits);
  // Round the digit string at its 18th digit, carrying by hand.
  const bool up = s[18] >= '5';
  if (s[18] == '5' && s.find_first_not_of('0', 19) == std::string::npos) {
    ADD_FAILURE() << "unexpected tie at bits 0x" << std::hex << bits;
  }
  for (std::size_t i = 18; i < s.size(); ++i) s[i] = '0';
  if (up) {
    std::size_t i = 17;
    while (s[i] == '9') s[i--] = '0';  // never runs off the front: no single rounds to 10^k
    ++s[i];
  }
  const std::size_t decimals = std::min<std::size_t>(6, 40 - s.size());
  return s + "." + std::string(decimals, '0');
}

std::uint64_t compare_huge(std::uint32_t first, std::uint32_t last, std::uint32_t stride) {
  std::uint64_t bad = 0;
  for (std::uint64_t u = first; u <= last; u += stride) {
    const auto bits = static_cast<std::uint32_t>(u);
    const std::string want = expected_huge(bits);
    const std::string got[] = {f(single(bits)), plus_f(single(bits)), f(single(bits | kSign)),
                               plus_f(single(bits | kSign))};
    const bool same = got[0] == want && got[1] == "+" + want && got[2] == "-" + want &&
                      got[3] == "-" + want;
    if (!same && ++bad <= 5) {
      ADD_FAILURE() << std::hex << "bits 0x" << bits << ": want " << want << ", got " << got[0];
    }
  }
  return bad;
}

TEST(FormatNumber, HugeValuesMatchTheirRoundedDigits) {
  EXPECT_EQ(compare_huge(kLast18Digits + 1, kLargest, kEmulated ? 4001 : 211), 0u);
  // The largest single below each power of ten and its neighbours, where a
  // rounding could carry into another digit.
  for (int k = 19; k <= 38; ++k) {
    const std::string power = "1e" + std::to_string(k);
    auto bits = std::bit_cast<std::uint32_t>(std::strtof(power.c_str(), nullptr));
    while (exact_digits(bits).size() > static_cast<std::size_t>(k)) --bits;
    EXPECT_EQ(compare_huge(bits - 2, std::min(bits + 2, kLargest), 1), 0u) << power;
  }
}

TEST(FormatNumber, ExhaustiveHugeValues) {
  if (!exhaustive()) GTEST_SKIP() << "set GAUSS_EXHAUSTIVE=1 for every pattern from 10^18 on";
  EXPECT_EQ(threaded(kLast18Digits + 1, kLargest,
                     [](std::uint32_t lo, std::uint32_t hi) { return compare_huge(lo, hi, 1); }),
            0u);
}

}  // namespace
}  // namespace gauss::report
