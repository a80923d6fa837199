#include "store/number_scan.h"

#include <cstdint>
#include <cstring>

#include "store/decimal_to_single.h"

namespace store {

namespace {

constexpr int kEnd = platform::TextFile::kEof;

// At most 18 significant digits form the integer; later ones only move the
// point.
constexpr int kKeptDigits = 18;

// An exponent beyond this already makes every number infinite or zero; it
// stops growing here so thousands of exponent digits never wrap it.
constexpr std::int64_t kExponentCap = 1'000'000'000;

// Walks the stream's block window with a pointer and refills only at the
// block's end, so a number may cross blocks at any character.
class Cursor {
 public:
  explicit Cursor(platform::TextFile& in) : in_(in), p_(in.next()), end_(in.limit()) {}
  ~Cursor() { in_.advance_to(p_); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // The next character without taking it, or kEnd.
  int peek() {
    if (p_ == end_ && !refill()) return kEnd;
    return *p_;
  }
  void take() { ++p_; }

 private:
  bool refill() {
    in_.advance_to(p_);
    const bool more = in_.fill();
    p_ = in_.next();
    end_ = in_.limit();
    return more;
  }

  platform::TextFile& in_;
  const unsigned char* p_;
  const unsigned char* end_;
};

// Blank, tab, line feed, vertical tab, form feed.
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\f'); }
bool is_digit(int c) { return static_cast<unsigned>(c - '0') < 10; }

float from_bits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Takes the characters of word while they match; true if all of them did.
bool take_word(Cursor& in, const char* word) {
  for (; *word; ++word) {
    if (in.peek() != *word) return false;
    in.take();
  }
  return true;
}

}  // namespace

bool scan_number(platform::TextFile& in_file, float* out) {
  Cursor in(in_file);

  // White space.
  int c = in.peek();
  while (is_space(c)) {
    in.take();
    c = in.peek();
  }

  // Sign, and the words that may only follow one.
  bool negative = false;
  const bool signed_number = c == '+' || c == '-';
  if (signed_number) {
    negative = c == '-';
    in.take();
    c = in.peek();
    const std::uint32_t sign = negative ? 0x80000000u : 0;
    if (c == 'I') {
      if (!take_word(in, "INF")) return false;
      *out = from_bits(sign | 0x7F800000u);
      return true;
    }
    if (c == 'N') {
      if (!take_word(in, "NAN")) return false;
      *out = from_bits(sign | 0x7FC00000u);
      return true;
    }
  } else if (!is_digit(c) && c != '.') {
    return false;  // left unread: it cannot begin a number
  }

  // Mantissa: the first 18 significant digits exactly; exp10 moves the point.
  std::uint64_t digits = 0;
  int kept = 0;
  std::int64_t exp10 = 0;
  bool any_digit = false;
  while (is_digit(c)) {
    any_digit = true;
    if (kept < kKeptDigits) {
      digits = digits * 10 + static_cast<unsigned>(c - '0');
      kept += digits != 0;
    } else {
      ++exp10;
    }
    in.take();
    c = in.peek();
  }
  if (c == '.') {
    in.take();
    c = in.peek();
    while (is_digit(c)) {
      any_digit = true;
      if (kept < kKeptDigits) {
        digits = digits * 10 + static_cast<unsigned>(c - '0');
        kept += digits != 0;
        --exp10;
      }
      in.take();
      c = in.peek();
    }
  }
  if (!any_digit) return false;  // sign and point consumed

  // Exponent: a mark with no digit counts as 0.
  if (c == 'e' || c == 'E') {
    in.take();
    c = in.peek();
    bool exp_negative = false;
    if (c == '+' || c == '-') {
      exp_negative = c == '-';
      in.take();
      c = in.peek();
    }
    std::int64_t written = 0;
    while (is_digit(c)) {
      written = written * 10 + (c - '0');
      if (written > kExponentCap) written = kExponentCap;
      in.take();
      c = in.peek();
    }
    exp10 += exp_negative ? -written : written;
  }

  *out = decimal_to_single(negative, digits, exp10);
  return true;
}

}  // namespace store
