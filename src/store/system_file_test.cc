#include "store/system_file.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace {

using testing_support::load;
using testing_support::Rows;
using Vec = std::vector<float>;

struct LoadCase {
  const char* name;
  std::string text;
  std::int64_t n;
  Rows a;
  Vec b;
};

TEST(SystemFile, LoadsAsTheExamplesSay) {
  const LoadCase cases[] = {
      {"two lines", "2 1 3\n1 -1 0\n", 2, {{2, 1}, {1, -1}}, {3, 0}},
      {"order of numbers only", "2 1\n3 1 -1 0\n", 2, {{2, 1}, {1, -1}}, {3, 0}},
      {"empty file", "", 0, {}, {}},
      {"only line feeds", "\n\n\n", 0, {}, {}},
      {"line of blanks counts", "1 2\n   \n", 2, {{1, 2}, {0, 0}}, {0, 0}},
      {"no final line feed", "4 8", 1, {{4}}, {8}},
      {"surplus numbers ignored", "1 0 0 1 5 6\n", 1, {{1}}, {0}},
      {"crlf", "2 1 3\r\n1 -1 0\r\n", 2, {{2, 1}, {1, -1}}, {3, 0}},
      {"lone crs make one line", "1 2\r3 4\r", 1, {{1}}, {23}},
      {"ctrl-z ends the content", std::string("1 2\n\x1a" "3 4\n"), 1, {{1}}, {2}},
      {"letter stops every later read", "1 x 3\n4 5 6\n", 2, {{1, 0}, {0, 0}}, {0, 0}},
      {"lone minus is consumed", "2 - 5\n1 1 1\n", 2, {{2, 0}, {1, 1}}, {5, 1}},
      {"empty lines anywhere", "\n\n2 1 3\n\n\n1 -1 0\n\n", 2, {{2, 1}, {1, -1}}, {3, 0}},
      {"exponent without digits", "1e 1e+\n", 1, {{1}}, {1}},
  };
  for (const LoadCase& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{1} << 20}) {
      load(c.text, chunk);
      EXPECT_EQ(store::N, c.n) << c.name;
      EXPECT_EQ(testing_support::matrix(), c.a) << c.name;
      EXPECT_EQ(testing_support::rhs(), c.b) << c.name;
      EXPECT_EQ(testing_support::solution(), Vec(c.n, 0.0f)) << c.name;
      testing_support::release();
    }
  }
}

TEST(SystemFile, CountLeavesTheStreamAtItsEnd) {
  store::N = 0;
  store::InFile = testing_support::text_file("1\n\n2\n3");
  store::count_num_lines();
  EXPECT_EQ(store::N, 3);
  EXPECT_TRUE(store::InFile->eof());
  store::InFile.reset();
  store::N = 0;
}

TEST(SystemFile, SecondReadingKeepsWhatNoNumberReaches) {
  load("2 1 3\n1 -1 0\n");
  store::a[1][1] = 7;
  store::b[1] = 9;
  store::x[0] = 5;
  // The file now ends early: the entries past its end keep their values.
  store::InFile = testing_support::text_file("4 5 6 7\n");
  store::readmatrix();
  EXPECT_EQ(testing_support::matrix(), (Rows{{4, 5}, {7, 7}}));
  EXPECT_EQ(testing_support::rhs(), (Vec{6, 9}));
  EXPECT_EQ(store::x[0], 5);
  // With no file open every read fails.
  store::InFile.reset();
  store::readmatrix();
  EXPECT_EQ(testing_support::matrix(), (Rows{{4, 5}, {7, 7}}));
  testing_support::release();
}

}  // namespace
