#include "store/system_file.h"

#include <gtest/gtest.h>

#include "support/memory_source.h"
#include "support/store_fixture.h"

namespace gauss {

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
  // Carriage returns vanish before numbers are formed, so "1 2\r3 4\r" reads as "1 23 4": one
  // line, with 1 as coefficient and 23 as right-hand side. An exponent without digits counts as
  // zero, so "1e" and "1e+" both give 1.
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
    // One-byte reads put a block border inside every number and line; the large size serves each
    // text whole.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{1} << 20}) {
      const store::System s = load(c.text, chunk);
      EXPECT_EQ(s.n(), c.n) << c.name;
      EXPECT_EQ(testing_support::matrix(s), c.a) << c.name;
      EXPECT_EQ(testing_support::rhs(s), c.b) << c.name;
      // Reading fills a and b only, so x keeps the zeros of its allocation.
      EXPECT_EQ(testing_support::solution(s), Vec(c.n, 0.0f)) << c.name;
    }
  }
}

TEST(SystemFile, CountLeavesTheStreamAtItsEnd) {
  std::unique_ptr<platform::TextFile> in = testing_support::text_file("1\n\n2\n3");
  EXPECT_EQ(store::count_equations(*in), 3);
  EXPECT_EQ(testing_support::next_char(*in), -1);
}

TEST(SystemFile, SecondReadingKeepsWhatNoNumberReaches) {
  store::System s = load("2 1 3\n1 -1 0\n");
  s.a(1)[1] = 7;
  s.b()[1] = 9;
  s.x()[0] = 5;
  // The file now ends early: the entries past its end keep their values.
  EXPECT_TRUE(store::read_system(*testing_support::text_file("4 5 6 7\n"), s));
  // The sevens in row 1 differ in origin: the first comes from the file, the second was set above.
  EXPECT_EQ(testing_support::matrix(s), (Rows{{4, 5}, {7, 7}}));
  EXPECT_EQ(testing_support::rhs(s), (Vec{6, 9}));
  EXPECT_EQ(s.x()[0], 5);
}

TEST(SystemFile, ReadsFromAnEntryOn) {
  store::System s = load("1 2 3\n4 5 6\n");
  // Entries in reading order: a(0)[0], a(0)[1], b[0], a(1)[0], ...
  EXPECT_TRUE(store::read_entries(*testing_support::text_file("7 8 9 x"), s, 2));
  EXPECT_EQ(testing_support::matrix(s), (Rows{{1, 2}, {8, 9}}));
  EXPECT_EQ(testing_support::rhs(s), (Vec{7, 6}));
  // Entry 6 is N*(N+1), one past the last, so nothing is stored.
  EXPECT_TRUE(store::read_entries(*testing_support::text_file("10 11"), s, 6));
  EXPECT_EQ(testing_support::matrix(s), (Rows{{1, 2}, {8, 9}}));
}

using testing_support::BreakingSource;

TEST(SystemFile, AReadThatFailsIsTheOutcome) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4}, std::size_t{1} << 20}) {
    platform::TextFile count(std::make_unique<BreakingSource>("1 2 3\n4 5 6\n", chunk));
    // Both lines were complete before the failure, yet no count of 2 may come out.
    EXPECT_EQ(store::count_equations(count), std::nullopt) << chunk;
    store::System s = load("9 9 9\n9 9 9\n");
    // Short: the reading runs into the failure before its last numbers,
    // which keep what they held.
    platform::TextFile read(std::make_unique<BreakingSource>("1 2 3\n4 5\n", chunk));
    // The text holds five of the six numbers, so the sixth read meets the failure and b[1] keeps
    // its 9.
    EXPECT_FALSE(store::read_system(read, s)) << chunk;
    EXPECT_EQ(testing_support::matrix(s), (Rows{{1, 2}, {4, 5}})) << chunk;
    EXPECT_EQ(testing_support::rhs(s), (Vec{3, 9})) << chunk;
  }
}

}  // namespace

// Where a reading sticks, worked out by hand: lines and columns from 1,
// a carriage return taking no column, the text up to the next white space,
// the entries read before it (a sign alone takes one's place).
TEST(SystemFile, FindsWhereAReadingStuck) {
  struct Case {
    std::string text;
    std::int64_t n;
    std::optional<gauss::ReadNotes::Stop> want;
  };
  const Case cases[] = {
      {"1 x 3\n4 5 6\n", 2, gauss::ReadNotes::Stop{1, 3, "x", 1}},
      {"1 2\r\n3\tab!c 5\n", 2, gauss::ReadNotes::Stop{2, 3, "ab!c", 3}},
      {"1x2 3\n4 5 6\n", 2, gauss::ReadNotes::Stop{1, 2, "x2", 1}},
      {"\n\n1 2 3\n\n#4 5 6\n", 2, gauss::ReadNotes::Stop{5, 1, "#4", 3}},
      {"1 2 3\n4 5 x\n", 2, gauss::ReadNotes::Stop{2, 5, "x", 5}},
      {"1 abcdefghijklmnopqrstuvwxyz\n2 3 4\n", 2, gauss::ReadNotes::Stop{1, 3, "abcdefghijklmnop", 1}},
      // Before any entry, past blank lines; after a sign and a point alone.
      {"\n \tx 1\n2 3 4\n", 2, gauss::ReadNotes::Stop{2, 3, "x", 0}},
      {"- . y\n1 2 3\n", 2, gauss::ReadNotes::Stop{1, 5, "y", 2}},
      // A sign or a point that forms no number does not stick.
      {"- 2 3\n4 . 6\n", 2, std::nullopt},
      {"1 2 3\n4 5 6 x\n", 2, std::nullopt},
      {"1 2\n\x1a x\n", 2, std::nullopt},
      {"1 2\n", 2, std::nullopt},
  };
  for (const Case& c : cases) {
    for (std::size_t read_size : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      store::System s = testing_support::allocated(c.n);
      bool stuck = !c.want;
      auto in = testing_support::text_file(c.text, read_size);
      ASSERT_TRUE(store::read_system(*in, s, nullptr, &stuck));
      EXPECT_EQ(stuck, c.want.has_value()) << c.text;
      testing_support::MemorySource source(c.text, read_size);
      const std::optional<gauss::ReadNotes::Stop> got =
          store::find_notes(source, c.n * (c.n + 1), c.n + 1, true).stop;
      ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
      if (!got) continue;
      EXPECT_EQ(got->line, c.want->line) << c.text;
      EXPECT_EQ(got->column, c.want->column) << c.text;
      EXPECT_EQ(got->found, c.want->found) << c.text;
      EXPECT_EQ(got->entries, c.want->entries) << c.text;
    }
  }
}

// Which line first holds other than N+1 numbers, worked out by hand, and
// the reading's sign that none does: lines from 1, empty lines no
// equation, a line of blanks one of no numbers, carriage returns gone.
TEST(SystemFile, FindsALineOfOtherThanARowOfNumbers) {
  // The line and the numbers it holds, where a line holds other than N+1.
  struct Uneven {
    std::int64_t line;
    std::int64_t found;
  };
  struct Case {
    std::string text;
    std::int64_t n;  // the count of non-empty lines
    std::optional<Uneven> want;
    bool lined;  // the reading alone tells that none is
  };
  using U = Uneven;
  const Case cases[] = {
      {"2 1 3\n1 -1 0\n", 2, std::nullopt, true},
      {"\n 2 1 3 \r\n\n\t1 -1 0", 2, std::nullopt, true},
      {"2 1\n3 1 -1 0\n", 2, U{1, 2}, false},
      {"2 1 3\n1 -1\n", 2, U{2, 2}, false},
      {"2 1 3\n1 -1 0 7\n", 2, U{2, 4}, false},
      {"2 1 3\n1 -1 0 - \n", 2, U{2, 4}, false},
      {"1 2\n   \n", 2, U{1, 2}, false},
      {"1 2 3\n   \n", 2, U{2, 0}, false},
      {"\n\n1 2 3\n\n4 5 6\n7\n", 3, U{3, 3}, false},
      {"1 2\r3 4\r", 1, U{1, 3}, false},
      {"- 2 3\n4 . 6\n", 2, std::nullopt, true},
      // Where the reading stopped, nothing after is judged; after the
      // system's last entry, text is not a number.
      {"1 2 3\n4 x\n", 2, std::nullopt, false},
      {"1 2 3 4\n5 x\n", 2, U{1, 4}, false},
      {"1 2 3\n4 5 6 x\n", 2, std::nullopt, true},
      {"1 2 3\n4 5 6 7 x\n", 2, U{2, 4}, false},
      {"1 2 3\n4 5\x1a 6\n", 2, U{2, 2}, false},
  };
  for (const Case& c : cases) {
    for (std::size_t read_size : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      auto counted = testing_support::text_file(c.text, read_size);
      ASSERT_EQ(store::count_equations(*counted), c.n) << c.text;
      store::System s = testing_support::allocated(c.n);
      bool lined = !c.lined;
      auto in = testing_support::text_file(c.text, read_size);
      ASSERT_TRUE(store::read_system(*in, s, nullptr, nullptr, &lined));
      EXPECT_EQ(lined, c.lined) << c.text;
      testing_support::MemorySource source(c.text, read_size);
      const std::optional<gauss::ReadNotes::LineCount> got =
          store::find_notes(source, c.n * (c.n + 1), c.n + 1, false).line_count;
      ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
      if (!got) continue;
      EXPECT_EQ(got->line, c.want->line) << c.text;
      EXPECT_EQ(got->found, c.want->found) << c.text;
      EXPECT_EQ(got->expected, c.n + 1) << c.text;
    }
  }
}

}  // namespace gauss
