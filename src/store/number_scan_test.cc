#include "store/number_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/bits.h"
#include "support/memory_source.h"

namespace gauss::store {
namespace {

using testing_support::bits;

// Block sizes of the stream under test: 1 puts a boundary after every
// character; the large one keeps each number inside one block.
constexpr std::size_t kChunks[] = {1, 2, 3, 5, 1 << 20};

struct Read {
  Scan outcome;
  std::uint32_t bits;  // what *out holds afterwards (a sentinel if not stored)
  std::string rest;    // the unread text after the read
};

constexpr std::uint32_t kSentinel = 0x12345678;

// A text followed by this is read by the one-pass route for numbers well
// inside the block (given a block that holds it all); bare, the texts are
// shorter than that route's window and take the careful route. No number
// goes on into a 'z', and it is not white space, so every read stops
// before the padding and leaves it unread.
const std::string kPadding(80, 'z');

Read read_one(const std::string& text, std::size_t chunk) {
  auto in = testing_support::text_file(text, chunk);
  float out;
  std::uint32_t sentinel = kSentinel;
  std::memcpy(&out, &sentinel, sizeof out);
  const Scan outcome = scan_number(*in, &out);
  return {outcome, bits(out), testing_support::rest_of(*in)};
}

// Expected bit patterns come from exact rational arithmetic of the same
// steps (the first 18 significant digits, one rounding to a 64-bit
// significand with 10^k rounded first for k > 27, then one rounding to a
// single with the limits), checked on x86-64 against the x87 unit.
struct BitsCase {
  const char* text;
  std::uint32_t bits;
};

constexpr BitsCase kBitsCases[] = {
    // Grammar: signs, points, exponents.
    {"0", 0x00000000},
    {"-0", 0x80000000},
    {"+0", 0x00000000},
    {"-0.000", 0x80000000},
    {"1", 0x3F800000},
    {"-1", 0xBF800000},
    {"+1.5", 0x3FC00000},
    {".5", 0x3F000000},
    {"5.", 0x40A00000},
    {"-.5", 0xBF000000},
    {"1e3", 0x447A0000},
    {"1E3", 0x447A0000},
    {"1e+3", 0x447A0000},
    {"1e-3", 0x3A83126F},
    {"2.5e-1", 0x3E800000},
    {"-12.345678", 0xC14587E6},
    {"123.456", 0x42F6E979},
    {"0.000001", 0x358637BD},
    // An exponent mark without digits counts as exponent 0.
    {"1e", 0x3F800000},
    {"1e+", 0x3F800000},
    {"-2E-", 0xC0000000},
    // The words, only after a sign.
    {"-INF", 0xFF800000},
    {"+INF", 0x7F800000},
    {"-NAN", 0xFFC00000},
    {"+NAN", 0x7FC00000},
    // Leading zeros are not significant digits.
    {"00000000000000000000000000001", 0x3F800000},
    {"0.000000000000000000000000000000000000001", 0x000AE398},
    {"000000000000000000000016777217.0000000000000001", 0x4B800000},
    // More than 18 digits: the rest only moves the point, never rounds.
    {"1234567890123456789012", 0x6285DA24},
    {"0.1234567890123456789", 0x3DFCD6EA},
    {"3.14159265358979323846", 0x40490FDB},
    {"999999999999999999999999999999999999999", 0x7F800000},
    // 2^24 + 1 is a midpoint: ties to even; the dropped 19th and later
    // digits put the text above it, but the integer lands on it exactly
    // (a correctly rounded strtof gives 0x4B800001).
    {"16777217", 0x4B800000},
    {"16777217.0000000000000001", 0x4B800000},
    {"16777218", 0x4B800001},
    {"16777219", 0x4B800002},
    // Beyond 2^53: the integer path, exact.
    {"9007199254740993", 0x5A000000},
    // The exact powers end at 10^27; 10^28 is rounded first.
    {"1e27", 0x6C4ECB8F},
    {"100000000000000000000000000", 0x6AA56FA6},
    {"1e28", 0x6E013F39},
    // The 64-bit rounding lands on a midpoint between two singles, which
    // then ties to even; the exact value lies on the other side, so a
    // correctly rounded strtof gives the neighbour.
    {"138542168315325398e-22", 0x37686F68},  // above the midpoint; strtof 37686F69
    {"739981955848634243e-20", 0x3BF27A30},  // below; strtof 3BF27A2F
    {"817271308328656582e10", 0x6DD3427A},   // above; strtof 6DD3427B
    {"632590705324480105e-50", 0x0A03624A},  // 10^50 rounded first; strtof 0A03624B
    {"788932787037952417e-56", 0x0055E83C},  // subnormal; strtof 0055E83D
    {"440787540393389321e-57", 0x0004CCBC},  // subnormal; strtof 0004CCBD
    // A double quotient lands on a midpoint where the 64-bit one does not:
    // the single follows the 64-bit quotient.
    {"6847459450364113e-17", 0x3D8C3C69},
    {"1876198101043701e-14", 0x41961889},
    {"6325618131086230e-18", 0x3BCF4721},
    // Around 2^127 (170141183460469231731687303715884105728): below it
    // nearest-even, from it up toward zero.
    {"170141183460469231731687303715884105728", 0x7F000000},
    {"1.7014118346046923e38", 0x7F000000},
    {"2e38", 0x7F167699},
    {"3.4028234e38", 0x7F7FFFFE},  // nearest would be 7F7FFFFF
    {"3.4028236e38", 0x7F7FFFFF},  // nearest would overflow
    {"-3.4028236e38", 0xFF7FFFFF},
    // Around 2^128 (340282366920938463463374607431768211456): its first 18
    // digits stay below it; one more unit in the 18th digit reaches it.
    {"340282366920938463463374607431768211456", 0x7F7FFFFF},
    {"3.40282366920938463e38", 0x7F7FFFFF},
    {"3.40282366920938464e38", 0x7F800000},
    {"-3.40282366920938464e38", 0xFF800000},
    {"1e39", 0x7F800000},
    // Around 2^-149 (1.40129846432481707092...e-45): below it a zero, even
    // where nearest would give the smallest subnormal.
    {"1.40129846432481707e-45", 0x00000000},
    {"1.40129846432481708e-45", 0x00000001},
    {"-1.40129846432481707e-45", 0x80000000},
    {"1e-45", 0x00000000},       // strtof 00000001
    {"7.1e-46", 0x00000000},     // strtof 00000001
    {"-7.1e-46", 0x80000000},
    {"1.5e-45", 0x00000001},
    {"2.101947696487225607e-45", 0x00000001},  // 1.5 * 2^-149 and a little;
                                               // truncated below it
    {"1.1754942e-38", 0x007FFFFF},
    {"1.17549435e-38", 0x00800000},
    // Exponents far beyond range: infinity or zero of the sign.
    {"1e99999999999", 0x7F800000},
    {"-1e99999999999", 0xFF800000},
    {"1e-99999999999", 0x00000000},
    {"-1e-99999999999", 0x80000000},
    {"0e99999", 0x00000000},
    {"-0e99999999999999999999", 0x80000000},
};

TEST(ScanNumber, TableOfTexts) {
  for (const std::size_t chunk : kChunks) {
    for (const BitsCase& c : kBitsCases) {
      for (const std::string& padding : {std::string(), kPadding}) {
        const Read r = read_one(c.text + padding, chunk);
        const char* const padded = padding.empty() ? "" : " padded";
        EXPECT_EQ(r.outcome, Scan::kNumber) << c.text << padded << " chunk " << chunk;
        EXPECT_EQ(r.bits, c.bits) << c.text << padded << " chunk " << chunk << std::hex
                                  << " got 0x" << r.bits << " want 0x" << c.bits;
        EXPECT_EQ(r.rest, padding) << c.text << padded << " chunk " << chunk;
      }
    }
  }
}

// After each read: what it did, the value, and the text still unread.
struct ConsumeCase {
  const char* text;
  Scan outcome;
  std::uint32_t bits;
  const char* rest;
};

constexpr ConsumeCase kConsumeCases[] = {
    {"", Scan::kEnd, kSentinel, ""},
    {" \t\n\v\f", Scan::kEnd, kSentinel, ""},
    {" \t\n\v\f7x", Scan::kNumber, 0x40E00000, "x"},
    {"12abc", Scan::kNumber, 0x41400000, "abc"},
    {"1,2", Scan::kNumber, 0x3F800000, ",2"},
    {"-5-", Scan::kNumber, 0xC0A00000, "-"},
    {"1.2.3", Scan::kNumber, 0x3F99999A, ".3"},
    {"0x1p3", Scan::kNumber, 0x00000000, "x1p3"},
    // Cannot begin a number: left unread.
    {"x1", Scan::kStuck, kSentinel, "x1"},
    {"INF", Scan::kStuck, kSentinel, "INF"},
    {"NAN", Scan::kStuck, kSentinel, "NAN"},
    {"e5", Scan::kStuck, kSentinel, "e5"},
    {"\x80", Scan::kStuck, kSentinel, "\x80"},
    // A sign or a point with no digit: consumed.
    {"-", Scan::kNoNumber, kSentinel, ""},
    {"- 5", Scan::kNoNumber, kSentinel, " 5"},
    {"+-5", Scan::kNoNumber, kSentinel, "-5"},
    {".", Scan::kNoNumber, kSentinel, ""},
    {".x", Scan::kNoNumber, kSentinel, "x"},
    {"-.x", Scan::kNoNumber, kSentinel, "x"},
    {"+.e5", Scan::kNoNumber, kSentinel, "e5"},
    {"-.5x", Scan::kNumber, 0xBF000000, "x"},
    {"5.e2", Scan::kNumber, 0x43FA0000, ""},
    // An exponent mark with or without its sign: consumed, exponent 0.
    {"1ex", Scan::kNumber, 0x3F800000, "x"},
    {"1e+x", Scan::kNumber, 0x3F800000, "x"},
    {"1E- 2", Scan::kNumber, 0x3F800000, " 2"},
    {"1e5e5", Scan::kNumber, 0x47C35000, "e5"},
    {"1e--5", Scan::kNumber, 0x3F800000, "-5"},
    // The words: the longest text that forms a number.
    {"-INFINITY", Scan::kNumber, 0xFF800000, "INITY"},
    {"-NAN(1)", Scan::kNumber, 0xFFC00000, "(1)"},
    {"+INF5", Scan::kNumber, 0x7F800000, "5"},
    // An incomplete word: the sign and the matching capitals consumed.
    {"-IN5", Scan::kNoNumber, kSentinel, "5"},
    {"-IX", Scan::kNoNumber, kSentinel, "X"},
    {"-I", Scan::kNoNumber, kSentinel, ""},
    {"+NAX", Scan::kNoNumber, kSentinel, "X"},
    {"-NA", Scan::kNoNumber, kSentinel, ""},
    {"-inf", Scan::kNoNumber, kSentinel, "inf"},
    {"-NaN", Scan::kNoNumber, kSentinel, "aN"},
};

TEST(ScanNumber, WhatEachReadConsumes) {
  for (const std::size_t chunk : kChunks) {
    for (const ConsumeCase& c : kConsumeCases) {
      for (const std::string& padding : {std::string(), kPadding}) {
        const Read r = read_one(c.text + padding, chunk);
        const char* const padded = padding.empty() ? "" : " padded";
        // Where the bare text ends before a number begins, the padding's
        // first character is what the read meets instead.
        const Scan outcome = !padding.empty() && c.outcome == Scan::kEnd ? Scan::kStuck : c.outcome;
        EXPECT_EQ(r.outcome, outcome) << c.text << padded << " chunk " << chunk;
        EXPECT_EQ(r.bits, c.bits) << c.text << padded << " chunk " << chunk << std::hex
                                  << " got 0x" << r.bits;
        EXPECT_EQ(r.rest, c.rest + padding) << c.text << padded << " chunk " << chunk;
      }
    }
  }
}

TEST(ScanNumber, ReadsInSequenceAcrossBlocks) {
  // "2 - 5": the lone sign is consumed and the next read takes the 5.
  const std::string text = "  2 - 5\n1.25e1\t-0 x 9";
  for (const std::size_t chunk : kChunks) {
    auto in = testing_support::text_file(text, chunk);
    float v = 0;
    ASSERT_EQ(scan_number(*in, &v), Scan::kNumber);
    EXPECT_EQ(bits(v), 0x40000000u);
    EXPECT_EQ(scan_number(*in, &v), Scan::kNoNumber);
    ASSERT_EQ(scan_number(*in, &v), Scan::kNumber);
    EXPECT_EQ(bits(v), 0x40A00000u);
    ASSERT_EQ(scan_number(*in, &v), Scan::kNumber);
    EXPECT_EQ(bits(v), 0x41480000u);
    ASSERT_EQ(scan_number(*in, &v), Scan::kNumber);
    EXPECT_EQ(bits(v), 0x80000000u);
    // The letter stops every later read.
    EXPECT_EQ(scan_number(*in, &v), Scan::kStuck);
    EXPECT_EQ(scan_number(*in, &v), Scan::kStuck);
    EXPECT_EQ(testing_support::take_char(*in), 'x');
    ASSERT_EQ(scan_number(*in, &v), Scan::kNumber);
    EXPECT_EQ(bits(v), 0x41100000u);
    EXPECT_EQ(scan_number(*in, &v), Scan::kEnd);
    EXPECT_EQ(testing_support::next_char(*in), -1);
  }
}

TEST(ScanNumber, CarriageReturnsAndCtrlZNeverReachTheReader) {
  auto in = testing_support::text_file("1\r2\r\n3\x1A" "4");
  float v = 0;
  ASSERT_EQ(scan_number(*in, &v), Scan::kNumber);
  EXPECT_EQ(bits(v), 0x41400000u);  // 12
  ASSERT_EQ(scan_number(*in, &v), Scan::kNumber);
  EXPECT_EQ(bits(v), 0x40400000u);
  EXPECT_EQ(scan_number(*in, &v), Scan::kEnd);
}

// Huge texts: the counters saturate or stay far from their limits.
struct HugeCase {
  std::string text;
  std::uint32_t bits;
};

TEST(ScanNumber, HugeMantissasAndExponents) {
  const std::string million_zeros(1'000'000, '0');
  const std::string thousand_nines(1000, '9');
  const HugeCase cases[] = {
      {"1" + million_zeros, 0x7F800000},
      {"-1" + million_zeros, 0xFF800000},
      {"0." + million_zeros + "1", 0x00000000},
      {"-0." + million_zeros + "1", 0x80000000},
      {million_zeros + "1.5", 0x3FC00000},
      {"1" + million_zeros + "e-1000000", 0x3F800000},
      {"0." + million_zeros + "15e1000001", 0x3FC00000},
      {"1e" + thousand_nines, 0x7F800000},
      {"-1e-" + thousand_nines, 0x80000000},
      {"0e" + thousand_nines, 0x00000000},
      {"1" + million_zeros + "e-" + thousand_nines, 0x00000000},
      {"0." + million_zeros + "1e" + thousand_nines, 0x7F800000},
  };
  for (const std::size_t chunk : {std::size_t{4093}, std::size_t{1} << 20}) {
    for (const HugeCase& c : cases) {
      const Read r = read_one(c.text + " 7", chunk);
      EXPECT_EQ(r.outcome, Scan::kNumber);
      EXPECT_EQ(r.bits, c.bits) << c.text.size() << "-character text " << c.text.substr(0, 8);
      EXPECT_EQ(r.rest, " 7");
    }
  }
}

}  // namespace
}  // namespace gauss::store
