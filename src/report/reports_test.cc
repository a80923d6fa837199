#include "report/reports.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "solver/back_substitution.h"
#include "support/captured_console.h"
#include "support/store_fixture.h"

namespace gauss {

namespace {

using testing_support::CapturedConsole;

platform::Progress unshown;

platform::ThreadPool& pool() {
  static platform::ThreadPool three(3);
  return three;
}

// Each equation on its line: every coefficient with its sign, the
// right-hand side after " =", and the signs of zeros kept.
TEST(Reports, Listing) {
  struct Case {
    const char* what;
    const char* file;
    const char* listing;
  };
  const Case cases[] = {
      {"a system", "2 1 3\n1 -1 -1.5\n",
       "\n"
       " +2.000000*X0 +1.000000*X1 =3.000000\n"
       " +1.000000*X0 -1.000000*X1 =-1.500000\n"},
      {"zeros of both signs, and a negative that rounds to zero",
       "0 -0 -0\n-2.98023224e-8 0 0\n",
       "\n"
       " +0.000000*X0 -0.000000*X1 =-0.000000\n"
       " -0.000000*X0 +0.000000*X1 =0.000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store::System s = testing_support::load(c.file);
    CapturedConsole out;
    report::print_listing(out.console(), s, pool(), unshown);
    EXPECT_EQ(out.text(), c.listing);
  }
}

TEST(Reports, ResultReport) {
  store::System s = testing_support::load("1 0 0\n0 1 0\n");
  s.x()[0] = 1;
  s.x()[1] = -0.0370370373f;
  CapturedConsole out;
  report::print_result(out.console(), s, pool());
  EXPECT_EQ(out.text(), "\nResult\nX0 = 1.000000\nX1 = -0.037037\n");
}

TEST(Reports, CheckSumsInExtendedAndRoundsEachTerm) {
  // 2 5 9 / 7 4 7 solved in singles: X0 = -0.037037, X1 = 1.814815; the
  // second left side comes out one unit high in the last printed digit.
  store::System s = testing_support::load("2 5 9\n7 4 7\n");
  s.x()[0] = std::bit_cast<float>(0xBD17B400u);  // the singles the solver gives
  s.x()[1] = std::bit_cast<float>(0x3FE84BDAu);
  CapturedConsole out;
  report::print_check(out.console(), s, pool(), unshown);
  EXPECT_EQ(out.text(), "\n9.000000\t9.000000\n7.000001\t7.000000\n");
}

// A system of random singles, of every sign and size that glibc's printf
// prints as this program does (below 10^18), and zeros of both signs.
store::System random_system(std::int64_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  store::System s = testing_support::allocated(n);
  auto value = [&] {
    switch (rng() % 6) {
      case 0:
        return rng() % 2 ? 0.0f : -0.0f;
      case 1:  // short decimals, as a system file holds them
        return static_cast<float>(static_cast<int>(rng() % 20001) - 10000) / 100.0f;
      default: {  // any bits below 10^18
        float v;
        do {
          v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        } while (!(std::fabs(v) < 1e18f));
        return v;
      }
    }
  };
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) s.a(i)[j] = value();
    s.b()[i] = value();
    // At most 10^-3, so that the check's sums stay below 10^18 too.
    s.x()[i] = static_cast<float>(static_cast<int>(rng() % 20001) - 10000) / 1e7f;
  }
  return s;
}

std::string printf_text(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Each report of a system large enough to be split into many groups of
// rows, on one thread and on several, against glibc's printf.
TEST(Reports, LargeSystemAsPrintfPrintsIt) {
  const std::int64_t n = 300;
  const store::System s = random_system(n, 12);
  std::string listing = "\n", check = "\n", result = "\nResult\n";
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) {
      listing += ' ';
      listing += printf_text("%+f", s.a(i)[j]);
      listing += "*X";
      listing += std::to_string(j);
    }
    listing += " =";
    listing += printf_text("%f", s.b()[i]);
    listing += '\n';
    check += printf_text("%f", solver::left_side(s.a(i), s.x(), 0, n));
    check += '\t';
    check += printf_text("%f", s.b()[i]);
    check += '\n';
    result += 'X';
    result += std::to_string(i);
    result += " = ";
    result += printf_text("%f", s.x()[i]);
    result += '\n';
  }
  for (int threads : {1, 4}) {
    platform::ThreadPool on(threads);
    CapturedConsole out;
    report::print_listing(out.console(), s, on, unshown);
    EXPECT_EQ(out.text(), listing) << threads << " threads";
    CapturedConsole out_check;
    report::print_check(out_check.console(), s, on, unshown);
    EXPECT_EQ(out_check.text(), check) << threads << " threads";
    CapturedConsole out_result;
    report::print_result(out_result.console(), s, on);
    EXPECT_EQ(out_result.text(), result) << threads << " threads";
  }
}

TEST(Reports, EmptySystem) {
  store::System s = testing_support::load("");
  CapturedConsole out;
  report::print_listing(out.console(), s, pool(), unshown);
  report::print_check(out.console(), s, pool(), unshown);
  report::print_result(out.console(), s, pool());
  EXPECT_EQ(out.text(), "\n\n\nResult\n");
}

}  // namespace

}  // namespace gauss
