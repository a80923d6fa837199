// The number reader over the text-mode stream, on arbitrary bytes at every
// block size: every read ends, takes exactly what the grammar says, and
// stores what a plain second reading of the grammar gives.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/text_file.h"
#include "store/decimal_to_single.h"
#include "store/number_scan.h"
#include "support/memory_source.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One read as the grammar has it: where it ends and what it stores.
struct Expected {
  std::size_t end;
  bool stored;
  std::uint32_t bits;
};

// The grammar, one character at a time, with every digit kept as text.
Expected read_number(const std::string& s, std::size_t p) {
  const auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
  const auto more = [&](std::size_t k) { return k < s.size(); };
  while (more(p) && is_space(s[p])) ++p;
  if (!more(p)) return {p, false, 0};
  bool negative = false;
  if (at(p) == '+' || at(p) == '-') {
    negative = at(p) == '-';
    ++p;
    for (const char* word : {"INF", "NAN"}) {
      if (!more(p) || at(p) != word[0]) continue;
      int matched = 0;
      while (matched < 3 && more(p) && at(p) == word[matched]) ++p, ++matched;
      if (matched < 3) return {p, false, 0};
      const std::uint32_t sign = negative ? 0x80000000u : 0;
      return {p, true, sign | (word[0] == 'I' ? 0x7F800000u : 0x7FC00000u)};
    }
  } else if (!is_digit(at(p)) && at(p) != '.') {
    return {p, false, 0};
  }
  std::string digits;
  std::int64_t fraction_digits = 0;
  while (more(p) && is_digit(s[p])) digits += s[p++];
  if (more(p) && s[p] == '.') {
    ++p;
    while (more(p) && is_digit(s[p])) digits += s[p++], ++fraction_digits;
  }
  if (digits.empty()) return {p, false, 0};
  std::int64_t written = 0;  // saturates far beyond any finite result
  if (more(p) && (s[p] == 'e' || s[p] == 'E')) {
    ++p;
    bool exp_negative = false;
    if (more(p) && (s[p] == '+' || s[p] == '-')) exp_negative = s[p++] == '-';
    while (more(p) && is_digit(s[p])) {
      if (written < 1'000'000'000'000) written = written * 10 + (s[p] - '0');
      ++p;
    }
    if (exp_negative) written = -written;
  }
  // The first 18 significant digits, the rest dropped but counted.
  const std::size_t first = digits.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? "" : digits.substr(first);
  const std::size_t kept = significant.size() < 18 ? significant.size() : 18;
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < kept; ++k) value = value * 10 + static_cast<unsigned>(significant[k] - '0');
  const std::int64_t exp10 =
      written - fraction_digits + static_cast<std::int64_t>(significant.size() - kept);
  return {p, true, std::bit_cast<std::uint32_t>(gauss::store::decimal_to_single(negative, value, exp10))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string content = fuzz::text_mode(bytes);
  gauss::platform::TextFile in(std::make_unique<gauss::testing_support::MemorySource>(bytes, fuzz::chunk_of(data[0])));

  std::size_t p = 0;
  // Each read that stores nothing and takes nothing but white space is
  // stuck for good; one more read must agree, and the reading is over.
  for (bool stuck = false; !stuck;) {
    const Expected e = read_number(content, p);
    std::size_t after_space = p;
    while (after_space < content.size() && is_space(content[after_space])) ++after_space;
    stuck = !e.stored && e.end == after_space;
    float got = 0;
    FUZZ_CHECK((gauss::store::scan_number(in, &got) == gauss::store::Scan::kNumber) == e.stored);
    if (e.stored) FUZZ_CHECK(std::bit_cast<std::uint32_t>(got) == e.bits);
    p = e.end;
    const int next = p < content.size() ? static_cast<unsigned char>(content[p]) : -1;
    FUZZ_CHECK(gauss::testing_support::next_char(in) == next);
  }
  // Stuck at a character that cannot begin a number, or at the end.
  float unused;
  FUZZ_CHECK(gauss::store::scan_number(in, &unused) ==
             (p < content.size() ? gauss::store::Scan::kStuck : gauss::store::Scan::kEnd));
  FUZZ_CHECK(gauss::testing_support::rest_of(in) == content.substr(p));
  return 0;
}
