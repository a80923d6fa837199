#include "report/reports.h"

#include <gtest/gtest.h>

#include <bit>

#include "support/captured_console.h"
#include "support/store_fixture.h"

namespace {

using testing_support::CapturedConsole;

TEST(Reports, ListingOfASystem) {
  testing_support::load("2 1 3\n1 -1 -1.5\n");
  CapturedConsole out;
  report::printmatrix();
  EXPECT_EQ(out.text(),
            "\n"
            " +2.000000*X0 +1.000000*X1 =3.000000\n"
            " +1.000000*X0 -1.000000*X1 =-1.500000\n");
  testing_support::release();
}

TEST(Reports, ListingShowsSignsOfZeros) {
  testing_support::load("0 -0 -0\n-2.98023224e-8 0 0\n");
  CapturedConsole out;
  report::printmatrix();
  EXPECT_EQ(out.text(),
            "\n"
            " +0.000000*X0 -0.000000*X1 =-0.000000\n"
            " -0.000000*X0 +0.000000*X1 =0.000000\n");
  testing_support::release();
}

TEST(Reports, ResultReport) {
  testing_support::load("1 0 0\n0 1 0\n");
  store::x[0] = 1;
  store::x[1] = -0.0370370373f;
  CapturedConsole out;
  report::printresult();
  EXPECT_EQ(out.text(), "\nResult\nX0 = 1.000000\nX1 = -0.037037\n");
  testing_support::release();
}

TEST(Reports, CheckSumsInExtendedAndRoundsEachTerm) {
  // 2 5 9 / 7 4 7 solved in singles: X0 = -0.037037, X1 = 1.814815; the
  // second left side comes out one unit high in the last printed digit.
  testing_support::load("2 5 9\n7 4 7\n");
  store::x[0] = std::bit_cast<float>(0xBD17B400u);  // the singles the solver gives
  store::x[1] = std::bit_cast<float>(0x3FE84BDAu);
  CapturedConsole out;
  report::testsolve();
  EXPECT_EQ(out.text(), "\n9.000000\t9.000000\n7.000001\t7.000000\n");
  testing_support::release();
}

TEST(Reports, EmptySystem) {
  testing_support::load("");
  CapturedConsole out;
  report::printmatrix();
  report::testsolve();
  report::printresult();
  EXPECT_EQ(out.text(), "\n\n\nResult\n");
  testing_support::release();
}

}  // namespace
