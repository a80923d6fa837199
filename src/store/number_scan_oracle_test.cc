// The reader against the x87 unit doing the same steps, on random texts and
// on a corpus of real-world number strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/number_scan.h"
#include "support/bits.h"
#include "support/environment.h"
#include "support/gmp_rounding.h"
#include "support/memory_source.h"

namespace gauss::store {
namespace {

using testing_support::bits;

// A complete number text taken apart by the rules: the sign, the words, the
// first 18 significant digits as an integer and the power of ten that goes
// with them. Written apart from the reader, from the rules alone.
struct Parsed {
  bool negative = false;
  bool word = false;        // INF or NAN
  std::uint32_t word_bits = 0;
  int significant = 0;      // significant digits written
  std::uint64_t digits = 0;  // the first 18 of them
  std::int64_t k = 0;       // the value is digits * 10^k
  std::string truncated;    // "<digits>e<k>"
};

Parsed parse(const std::string& text) {
  Parsed p;
  std::size_t i = 0;
  p.negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') ++i;
  const std::uint32_t sign = p.negative ? 0x80000000u : 0;
  if (text.compare(i, std::string::npos, "INF") == 0 || text.compare(i, std::string::npos, "NAN") == 0) {
    p.word = true;
    p.word_bits = sign | (text[i] == 'I' ? 0x7F800000u : 0x7FC00000u);
    return p;
  }
  std::string all;
  std::int64_t before_point = -1;
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.');
       ++i) {
    if (text[i] == '.') {
      before_point = static_cast<std::int64_t>(all.size());
    } else {
      all.push_back(text[i]);
    }
  }
  if (before_point < 0) before_point = static_cast<std::int64_t>(all.size());
  std::int64_t exponent = 0;
  if (i < text.size()) {  // e or E
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    for (; i < text.size(); ++i) exponent = std::min<std::int64_t>(exponent * 10 + text[i] - '0', 1e7);
    if (exp_negative) exponent = -exponent;
  }
  const std::size_t zeros = all.find_first_not_of('0');
  const std::string sig = zeros == std::string::npos ? "" : all.substr(zeros);
  const std::string kept = sig.substr(0, 18);
  p.significant = static_cast<int>(sig.size());
  p.digits = kept.empty() ? 0 : std::strtoull(kept.c_str(), nullptr, 10);
  p.k = before_point - static_cast<std::int64_t>(zeros == std::string::npos ? all.size() : zeros) -
        static_cast<std::int64_t>(kept.size()) + exponent;
  p.truncated = std::to_string(p.digits) + "e" + std::to_string(p.k);
  return p;
}

#ifdef GAUSS_HAVE_GMP
using testing_support::Q;

// |q| rounded to 64 significant bits, as a rational; q > 0.
Q power_of_ten(std::int64_t k) {
  Q p;
  mpz_ui_pow_ui(mpq_numref(p.get()), 10, static_cast<unsigned long>(k));
  // The powers up to 10^27 are exact in 64 bits; beyond, rounded first.
  return k > 27 ? testing_support::round64(p) : p;
}

// The steps in exact rational arithmetic: digits times or over 10^|k|
// (itself rounded to 64 bits beyond 10^27), rounded to 64 bits, then to a
// single with the reader's limits.
std::uint32_t gmp_bits(const Parsed& p) {
  if (p.word) return p.word_bits;
  const std::uint32_t sign = p.negative ? 0x80000000u : 0;
  // Far exponents end as a zero or an infinity of the sign whatever the
  // digits: 10^18 * 10^-70 < 2^-149 and 1 * 10^39 >= 2^128.
  if (p.digits == 0 || p.k < -70) return sign;
  if (p.k > 39) return sign | 0x7F800000u;
  Q d;
  mpq_set_ui(d.get(), 0, 1);
  testing_support::set_u64(mpq_numref(d.get()), p.digits);
  const Q v = testing_support::round64(p.k >= 0 ? d * power_of_ten(p.k) : d / power_of_ten(-p.k));
  Q limit;
  mpq_set_ui(limit.get(), 1, 1);
  mpq_mul_2exp(limit.get(), limit.get(), 128);
  if (mpq_cmp(v.get(), limit.get()) >= 0) return sign | 0x7F800000u;
  mpq_div_2exp(limit.get(), limit.get(), 1);
  if (mpq_cmp(v.get(), limit.get()) >= 0) {
    // Toward zero in steps of 2^104: the largest multiple of 2^104 not above v.
    Q units(v);
    mpq_div_2exp(units.get(), units.get(), 104);
    mpz_t n;
    mpz_init(n);
    mpz_fdiv_q(n, mpq_numref(units.get()), mpq_denref(units.get()));
    const std::uint32_t m = static_cast<std::uint32_t>(mpz_get_ui(n));  // 2^23 .. 2^24 - 1
    mpz_clear(n);
    return sign | ((127u + 127u) << 23) | (m & 0x7FFFFFu);
  }
  mpq_div_2exp(limit.get(), limit.get(), 127 + 149);
  if (mpq_cmp(v.get(), limit.get()) < 0) return sign;
  return sign | testing_support::round_single_bits(v);
}
#endif

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64

// The steps, written independently on the x87 unit, with the stages kept
// for explaining results.
struct Oracle {
  std::uint32_t bits = 0;
  long double extended = 0;  // the 64-bit-significand product or quotient
};

Oracle oracle(const Parsed& p) {
  Oracle o;
  const std::uint32_t sign = p.negative ? 0x80000000u : 0;
  if (p.word) {
    o.bits = p.word_bits;
    return o;
  }
  // Far outside the x87 range: the outcome is plain.
  if (p.digits == 0 || p.k < -4900) {
    o.bits = sign;
    return o;
  }
  if (p.k > 4900) {
    o.bits = sign | 0x7F800000u;
    return o;
  }
  // glibc's strtold rounds 10^k correctly to the 64-bit significand.
  const long double power = std::strtold(("1e" + std::to_string(std::llabs(p.k))).c_str(), nullptr);
  const long double d = static_cast<long double>(p.digits);
  o.extended = p.k >= 0 ? d * power : d / power;
  const long double a = o.extended;
  if (a >= 0x1p128L) {
    o.bits = sign | 0x7F800000u;
  } else if (a >= 0x1p127L) {
    // Toward zero; exact in steps of 2^104.
    o.bits = sign | bits(static_cast<float>(std::floor(a / 0x1p104L) * 0x1p104L));
  } else if (a < 0x1p-149L) {
    o.bits = sign;
  } else {
    o.bits = sign | bits(static_cast<float>(a));
  }
  return o;
}

// True if v lies exactly halfway between two neighbouring singles.
bool is_single_midpoint(long double v) {
  if (v >= 0x1p127L || v < 0x1p-149L) return false;
  int e;
  std::frexp(v, &e);  // v in [2^(e-1), 2^e)
  // The grid step of the singles at v; a midpoint is an odd multiple of half of it.
  const int step_exp = std::max(e - 24, -149);
  const long double halves = std::ldexp(v, 1 - step_exp);
  return halves == std::floor(halves) && std::fmod(halves, 2.0L) == 1.0L;
}

// Reads every text of a space-separated list in one stream and compares
// each with the oracle.
void expect_matches_oracle(const std::vector<std::string>& texts, std::size_t chunk) {
  std::string all;
  for (const std::string& t : texts) all += t + " ";
  auto in = testing_support::text_file(all, chunk);
  int mismatches = 0;
  for (const std::string& t : texts) {
    float v;
    ASSERT_EQ(scan_number(*in, &v), Scan::kNumber) << t;
    const std::uint32_t want = oracle(parse(t)).bits;
    if (bits(v) != want && ++mismatches <= 20) {
      ADD_FAILURE() << t << std::hex << ": got 0x" << bits(v) << ", x87 0x" << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

std::string random_text(std::mt19937_64& rng) {
  std::string t;
  const int form = static_cast<int>(rng() % 4);
  if (rng() % 2) t.push_back(rng() % 2 ? '-' : '+');
  // Mostly up to 20 digits, now and then many more, some leading zeros.
  const int zeros = rng() % 4 == 0 ? static_cast<int>(rng() % 30) : 0;
  const int count = rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 40) : 1 + static_cast<int>(rng() % 20);
  std::string ds(static_cast<std::size_t>(zeros), '0');
  for (int i = 0; i < count; ++i) ds.push_back(static_cast<char>('0' + rng() % 10));
  if (form == 0) {
    t += ds;
  } else {
    const std::size_t point = rng() % (ds.size() + 1);
    t += ds.substr(0, point) + "." + ds.substr(point);
  }
  if (form >= 2 || rng() % 2) {
    t.push_back(rng() % 2 ? 'e' : 'E');
    const int e = static_cast<int>(rng() % 121) - 75;  // around the single range
    if (e < 0) {
      t.push_back('-');
      t += std::to_string(-e);
    } else {
      if (rng() % 2) t.push_back('+');
      t += std::to_string(e);
    }
  }
  return t;
}

TEST(ScanNumberOracle, RandomTextsMatchTheX87Unit) {
#ifdef NDEBUG
  constexpr int kRounds = 40;
#else
  constexpr int kRounds = 4;
#endif
  std::mt19937_64 rng(20240601);
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> texts;
    for (int i = 0; i < 50000; ++i) texts.push_back(random_text(rng));
    expect_matches_oracle(texts, round % 2 ? 7 : std::size_t{1} << 20);
  }
}

// Values on and beside every single midpoint and limit, written with 11 to
// 25 digits: where the roundings are close, for the fast path's short
// mantissas as for the exact route's long ones.
TEST(ScanNumberOracle, TextsBesideMidpointsMatchTheX87Unit) {
  std::mt19937_64 rng(7);
  std::vector<std::string> texts;
  char buf[64];
  for (int i = 0; i < 200000; ++i) {
    const int exp2 = static_cast<int>(rng() % 280) - 152;
    const long double mid = std::ldexp(static_cast<long double>((rng() & 0xFFFFFF) | 0x1000001), exp2);
    const int digits = 10 + static_cast<int>(rng() % 15);
    std::snprintf(buf, sizeof buf, "%.*Le", digits, mid);
    texts.push_back(buf);
    // Exact midpoints with few digits, where a double holds the value.
    const int shift = static_cast<int>(rng() % 34) - 6;
    const long double exact = std::ldexp(static_cast<long double>((rng() & 0xFFFFFF) | 0x1000001), shift);
    std::snprintf(buf, sizeof buf, "%.*Lf", shift < 0 ? -shift : 0, exact);
    texts.push_back(buf);
  }
  expect_matches_oracle(texts, std::size_t{1} << 20);
}

#endif

struct CorpusLine {
  std::uint32_t f32;  // the correctly rounded single
  std::string text;
};

std::vector<CorpusLine> load_corpus() {
  std::vector<CorpusLine> lines;
  for (const char* name : {"freetype-2-7.txt", "google-wuffs.txt", "lemire-fast-float.txt",
                           "more-test-cases.txt", "tencent-rapidjson.txt"}) {
    std::ifstream file(testing_support::corpus_dir(GAUSS_CORPUS_DIR) + "/" + name);
    std::string f16, f32, f64, text;
    while (file >> f16 >> f32 >> f64 >> text) {
      lines.push_back({static_cast<std::uint32_t>(std::stoul(f32, nullptr, 16)), text});
    }
  }
  return lines;
}

// Every corpus string through the reader: each result equals the exact
// rational model of the rules (where GMP is present, on every platform)
// and, on x86-64, the x87 unit's; there each difference from the correctly
// rounded single is traced to one of the reader's rules.
TEST(ScanNumberCorpus, EveryStringFollowsTheRules) {
  const std::vector<CorpusLine> corpus = load_corpus();
  if (corpus.empty()) {
    const std::string dir = testing_support::corpus_dir(GAUSS_CORPUS_DIR);
    if (testing_support::corpus_required()) FAIL() << "no corpus at " << dir;
    GTEST_SKIP() << "no corpus at " << dir;
  }
  int compared = 0, not_numbers = 0, partly_read = 0, differ = 0;
  int truncation = 0, midpoint = 0, rounded_power = 0, limits = 0, unexplained = 0;
  int gmp_mismatches = 0, x87_mismatches = 0;
  for (const CorpusLine& line : corpus) {
    auto in = testing_support::text_file(line.text);
    float v;
    if (scan_number(*in, &v) != Scan::kNumber) {
      ++not_numbers;
      continue;
    }
    const std::string rest = testing_support::rest_of(*in);
    partly_read += !rest.empty();
    const std::uint32_t got = bits(v);
    const Parsed p = parse(line.text.substr(0, line.text.size() - rest.size()));
    (void)p;
    (void)got;
#ifdef GAUSS_HAVE_GMP
    ++compared;
    if (const std::uint32_t want = gmp_bits(p); got != want && ++gmp_mismatches <= 20) {
      ADD_FAILURE() << line.text << std::hex << ": got 0x" << got << ", exact model 0x" << want;
    }
#endif
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    const Oracle o = oracle(p);
    if (got != o.bits && ++x87_mismatches <= 20) {
      ADD_FAILURE() << line.text << std::hex << ": got 0x" << got << ", x87 0x" << o.bits;
    }
    if (got == line.f32 || p.word || !rest.empty()) continue;
    ++differ;
    // Walk from the correctly rounded single to ours, one rule at a time.
    const std::uint32_t sign = got & 0x80000000u;
    const std::uint32_t of_truncated = sign | bits(std::strtof(p.truncated.c_str(), nullptr));
    const long double nearest64 = std::strtold(p.truncated.c_str(), nullptr);
    const std::uint32_t of_nearest64 = sign | bits(static_cast<float>(nearest64));
    const std::uint32_t of_extended = sign | bits(static_cast<float>(o.extended));
    bool ok = true;
    if (of_truncated != line.f32) {
      ok &= p.significant > 18;
      ++truncation;
    }
    if (of_nearest64 != of_truncated) {
      ok &= is_single_midpoint(nearest64);
      ++midpoint;
    }
    if (of_extended != of_nearest64) {
      ok &= std::llabs(p.k) > 27 && o.extended != nearest64;
      ++rounded_power;
    }
    if (got != of_extended) {
      ok &= o.extended >= 0x1p127L || o.extended < 0x1p-149L;
      ++limits;
    }
    if (!ok && ++unexplained <= 20) ADD_FAILURE() << "unexplained: " << line.text;
#endif
  }
  std::printf(
      "%zu strings: %d not numbers, %d read in part, %d against the exact model; "
      "%d differ from correct rounding (18 digits kept: %d, 64-bit midpoint: %d, rounded power: "
      "%d, limits: %d), %d unexplained\n",
      corpus.size(), not_numbers, partly_read, compared, differ, truncation, midpoint,
      rounded_power, limits, unexplained);
  EXPECT_EQ(unexplained, 0);
  EXPECT_EQ(gmp_mismatches, 0);
  EXPECT_EQ(x87_mismatches, 0);
#if !defined(GAUSS_HAVE_GMP) && !((defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64)
  FAIL() << "built without GMP and without an x87 unit: nothing to compare the corpus with";
#endif
}

}  // namespace
}  // namespace gauss::store
