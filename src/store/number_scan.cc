#include "store/number_scan.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arith/pow10_table.h"
#include "store/decimal_to_single.h"

namespace gauss::store {

namespace {

constexpr int kEnd = -1;

// At most 18 significant digits form the integer; later ones only move the
// point.
constexpr int kKeptDigits = 18;

// An exponent beyond this already makes every number infinite or zero; it
// stops growing here so thousands of exponent digits never wrap it.
constexpr std::int64_t kExponentCap = 1'000'000'000;

bool is_digit(int c) { return static_cast<unsigned>(c - '0') < 10; }

// The mantissa so far: the first 18 significant digits exactly; exp10
// moves the point for the digits after it and for those dropped before it.
struct Mantissa {
  std::uint64_t digits = 0;
  int kept = 0;  // significant digits in digits
  std::int64_t exp10 = 0;
  bool any_digit = false;

  void add(int d, bool after_point) {
    any_digit = true;
    if (kept < kKeptDigits) {
      digits = digits * 10 + static_cast<unsigned>(d);
      kept += digits != 0;
      exp10 -= after_point;
    } else {
      exp10 += !after_point;
    }
  }
};

// 10^k for the digits of a run, at most 16 of them, and the bound of the
// kept digits.
constexpr std::uint64_t pow10(int k) { return arith::kPow10Exact[k].lo; }
constexpr std::uint64_t kTenTo18 = pow10(kKeptDigits);

constexpr std::uint64_t kOnes = 0x0101010101010101u;

// The index of the first nonzero byte of x (low byte first), 8 if none.
int first_nonzero_byte(std::uint64_t x) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t nonzero = (((x & ~kHigh) + ~kHigh) | x) & kHigh;
  return nonzero ? std::countr_zero(nonzero) / 8 : 8;
}

static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

// v with its bytes in the opposite order.
constexpr std::uint64_t byte_reversed(std::uint64_t v) {
  std::uint64_t r = 0;
  for (int i = 0; i < 8; ++i, v >>= 8) r = (r << 8) | (v & 0xFF);
  return r;
}
static_assert(byte_reversed(0x0102030405060708u) == 0x0807060504030201u);

// The eight bytes at p, the first in the low byte: one plain load on a
// little-endian host, its bytes reversed on a big-endian one.
std::uint64_t load_eight(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = byte_reversed(w);
  return w;
}

// How many of w's bytes, from the first, are digits.
int leading_digits(std::uint64_t w) {
  // A digit's byte, xor 0x30, is at most 9, so adding 0x76 leaves its high
  // bit clear; every other byte sets it in the sum or in itself. A carry
  // out of a non-digit only disturbs the bytes after it.
  const std::uint64_t x = w ^ 0x30 * kOnes;
  const std::uint64_t stops = ((x + 0x76 * kOnes) | x) & 0x80 * kOnes;
  return stops ? std::countr_zero(stops) / 8 : 8;
}

// The number that eight digit values (0 to 9, first in the low byte) write.
std::uint64_t eight_digits(std::uint64_t v) {
  v = v * 10 + (v >> 8);  // pairs
  return (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
          (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
         32;
}

// The number that the first n (0 to 8) bytes of w write, all digits.
std::uint64_t digits_value(std::uint64_t w, int n) {
  // Zeros lead; two shifts, as one by 64 (n = 0) is undefined.
  const int half_shift = 4 * (8 - n);
  return eight_digits(((w ^ 0x30 * kOnes) << half_shift) << half_shift);
}

// A run of digits: how many, and the number they write.
struct DigitRun {
  int length;
  std::uint64_t value;
};

// The run of digits at p, up to 16 of them; length 16 means it may go on.
// Reads p[0..16) at most.
DigitRun sixteen_digit_run(const unsigned char* p) {
  const std::uint64_t first = load_eight(p);
  const int n = leading_digits(first);
  if (n < 8) return {n, digits_value(first, n)};
  const std::uint64_t second = load_eight(p + 8);
  const int m = leading_digits(second);
  return {8 + m, digits_value(first, 8) * pow10(m) + digits_value(second, m)};
}

// Fast route for a number well inside the block: bytes p[0..kInBlock) may
// be read (at most p[0..42) are: sign 1, two runs of up to 15 digits read
// 16 bytes each, point 1, mark 1, exponent sign 1, one 8-byte exponent
// word). Returns the end of the number having stored it, or nullptr where
// the careful route must decide: the words, a digit run of 16 or more, more
// than 18 significant digits, an exponent of 8 or more digits, no digit.
constexpr std::ptrdiff_t kInBlock = 64;

const unsigned char* scan_in_block(const unsigned char* p, float* out) {
  // Sign: taken without a branch.
  const bool negative = *p == '-';
  p += negative || *p == '+';

  // Mantissa: whole digits, a point, fraction digits. With no point the
  // fraction run is empty by itself, as the whole run stopped at a non-digit.
  const DigitRun whole = sixteen_digit_run(p);
  if (whole.length >= 16) return nullptr;
  p += whole.length;
  p += *p == '.';
  const DigitRun fraction = sixteen_digit_run(p);
  const int length = whole.length + fraction.length;
  // Up to 19 digits write less than 10^19 < 2^64.
  if (fraction.length >= 16 || length == 0 || length > 19) return nullptr;
  p += fraction.length;
  const std::uint64_t digits = whole.value * pow10(fraction.length) + fraction.value;
  // Below 10^18 at most 18 digits are significant: all of them are kept.
  if (digits >= kTenTo18) return nullptr;
  std::int64_t exp10 = -fraction.length;

  // Exponent: a mark with no digit counts as 0; seven digits stay far below
  // the cap.
  if ((*p | 0x20) == 'e') {
    ++p;
    const bool exp_negative = *p == '-';
    p += exp_negative || *p == '+';
    const std::uint64_t word = load_eight(p);
    const int n = leading_digits(word);
    if (n == 8) return nullptr;
    p += n;
    const auto written = static_cast<std::int64_t>(digits_value(word, n));
    exp10 += exp_negative ? -written : written;
  }

  *out = decimal_to_single(negative, digits, exp10);
  return p;
}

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

  // The unread bytes if at least n of them are in the block, else nullptr;
  // take_to(q) then takes those before q.
  const unsigned char* ahead(std::ptrdiff_t n) const { return end_ - p_ >= n ? p_ : nullptr; }
  void take_to(const unsigned char* q) { p_ = q; }

  // Takes a run of digits into m (before or after the point).
  void take_digits(Mantissa& m, bool after_point) {
    while (end_ - p_ >= 8 && take_eight(m, after_point)) {
    }
    for (int c; is_digit(c = peek()); take()) m.add(c - '0', after_point);
  }

 private:
  // Up to eight digits at once from the block: false once the run may go
  // on past them, or where the digit limit needs the one-by-one route.
  bool take_eight(Mantissa& m, bool after_point) {
    const std::uint64_t w = load_eight(p_);
    const int n = leading_digits(w);
    if (n == 0) return false;
    const int zeros = std::min(n, first_nonzero_byte(w ^ 0x30 * kOnes));
    const int kept = m.digits == 0 ? n - zeros : m.kept + n;
    if (kept > kKeptDigits) return false;
    m.digits = m.digits * pow10(n) + digits_value(w, n);
    m.kept = kept;
    if (after_point) m.exp10 -= n;
    m.any_digit = true;
    p_ += n;
    return n == 8;
  }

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

// Takes the characters of word while they match; true if all of them did.
bool take_word(Cursor& in, const char* word) {
  for (; *word; ++word) {
    if (in.peek() != *word) return false;
    in.take();
  }
  return true;
}

}  // namespace

LinedScan scan_number_lined(platform::TextFile& in_file, float* out) {
  Cursor in(in_file);

  // White space.
  int c = in.peek();
  bool lf = false;
  while (is_white_space(c)) {
    lf |= c == '\n';
    in.take();
    c = in.peek();
  }

  // The common number, far from the block's end, in one pass.
  if (const unsigned char* p = in.ahead(kInBlock)) {
    if (const unsigned char* end = scan_in_block(p, out)) {
      in.take_to(end);
      return {Scan::kNumber, lf};
    }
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
      if (!take_word(in, "INF")) return {Scan::kNoNumber, lf};
      *out = std::bit_cast<float>(sign | 0x7F800000u);
      return {Scan::kNumber, lf};
    }
    if (c == 'N') {
      if (!take_word(in, "NAN")) return {Scan::kNoNumber, lf};
      *out = std::bit_cast<float>(sign | 0x7FC00000u);
      return {Scan::kNumber, lf};
    }
  } else if (!is_digit(c) && c != '.') {
    return {c == kEnd ? Scan::kEnd : Scan::kStuck, lf};  // left unread
  }

  // Mantissa: digits with at most one point.
  Mantissa m;
  in.take_digits(m, false);
  c = in.peek();
  if (c == '.') {
    in.take();
    in.take_digits(m, true);
    c = in.peek();
  }
  if (!m.any_digit) return {Scan::kNoNumber, lf};  // sign and point consumed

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
    m.exp10 += exp_negative ? -written : written;
  }

  *out = decimal_to_single(negative, m.digits, m.exp10);
  return {Scan::kNumber, lf};
}

}  // namespace gauss::store
