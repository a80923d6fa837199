// The scanner against a plain character-by-character reading of the same
// grammar, on random soups of the characters that matter, at every block
// size: what each read stores and how much it takes must agree.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/decimal_to_single.h"
#include "store/number_scan.h"
#include "support/bits.h"
#include "support/memory_source.h"

namespace gauss::store {
namespace {

using testing_support::bits;

struct Outcome {
  bool stored = false;
  std::uint32_t bits = 0;
  std::size_t next = 0;  // index of the first character left unread
};

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// One read at s[i], written as plainly as the grammar reads.
Outcome reference_read(const std::string& s, std::size_t i) {
  auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
  while (i < s.size() && space(s[i])) ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') {
    negative = at(i) == '-';
    ++i;
    for (const char* word : {"INF", "NAN"}) {
      if (at(i) != word[0]) continue;
      for (int k = 0; k < 3; ++k, ++i) {
        if (at(i) != word[k]) return {false, 0, i};
      }
      const std::uint32_t sign = negative ? 0x80000000u : 0;
      return {true, sign | (word[0] == 'I' ? 0x7F800000u : 0x7FC00000u), i};
    }
  } else if (!digit(at(i)) && at(i) != '.') {
    return {false, 0, i};
  }
  std::string sig;  // significant digits, leading zeros dropped
  long long point_shift = 0;
  bool any = false, point = false;
  for (;; ++i) {
    const char c = at(i);
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!digit(c)) break;
    any = true;
    if (sig.empty() && c == '0') {
      point_shift -= point;
      continue;
    }
    sig.push_back(c);
    point_shift -= point;
  }
  if (!any) return {false, 0, i};
  long long exponent = 0;
  if (at(i) == 'e' || at(i) == 'E') {
    ++i;
    bool minus = false;
    if (at(i) == '+' || at(i) == '-') minus = at(i++) == '-';
    for (; digit(at(i)); ++i) exponent = std::min(exponent * 10 + (at(i) - '0'), 100000LL);
    if (minus) exponent = -exponent;
  }
  // Digits past the 18th are dropped; before the point they still count.
  const long long len = static_cast<long long>(sig.size());
  const long long kept = std::min(len, 18LL);
  std::uint64_t digits = 0;
  for (long long k = 0; k < kept; ++k) digits = digits * 10 + static_cast<unsigned>(sig[k] - '0');
  const long long exp10 = exponent + point_shift + (len - kept);
  return {true, bits(decimal_to_single(negative, digits, exp10)), i};
}

// Mostly the grammar's every character; now and then long digit runs, to
// pass the 18-digit limit inside and across blocks.
std::string soup(std::mt19937_64& rng, std::size_t n) {
  static const std::string kAll = "0123456789000..eE+-+- \n\tINFANx";
  static const std::string kDigits = "01234567890123456789012345678901234567890.e ";
  const std::string& alphabet = rng() % 3 ? kAll : kDigits;
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
  return s;
}

TEST(NumberScanSoup, AgreesWithAPlainReadingAtEveryBlockSize) {
  std::mt19937_64 rng(77);
  for (int trial = 0; trial < 20000; ++trial) {
    // Small blocks put boundaries everywhere; one large block of a long
    // text lets the reader take whole numbers inside the block.
    const bool one_block = rng() % 3 == 0;
    const std::string text = soup(rng, 1 + rng() % (one_block ? 240 : 60));
    const std::size_t chunk = one_block ? std::size_t{1} << 20 : 1 + rng() % 7;
    auto in = testing_support::text_file(text, chunk);
    std::size_t pos = 0;
    // Each read agrees; a read that takes nothing is the last one tried.
    for (int reads = 0; reads < 256; ++reads) {
      const Outcome want = reference_read(text, pos);
      std::size_t begin = pos;  // where the read's number would begin
      while (begin < text.size() && space(text[begin])) ++begin;
      const Scan want_scan = want.stored           ? Scan::kNumber
                             : want.next > begin   ? Scan::kNoNumber
                             : begin < text.size() ? Scan::kStuck
                                                   : Scan::kEnd;
      float out = 0;
      const Scan got = scan_number(*in, &out);
      ASSERT_EQ(got, want_scan) << '"' << text << "\" at " << pos;
      if (got == Scan::kNumber) {
        ASSERT_EQ(bits(out), want.bits) << '"' << text << "\" at " << pos;
      }
      const int next = want.next < text.size() ? static_cast<unsigned char>(text[want.next]) : -1;
      ASSERT_EQ(testing_support::next_char(*in), next) << '"' << text << "\" at " << pos;
      if (want.next == pos && !want.stored) break;
      pos = want.next;
    }
  }
}

}  // namespace
}  // namespace gauss::store
