#include "report/row_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/captured_console.h"

namespace {

using testing_support::CapturedConsole;

// Row i: its number and then i % 23 letters, so rows differ in length.
std::string row_text(std::int64_t i) {
  std::string s = std::to_string(i);
  s += ':';
  s.append(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26));
  s += '\n';
  return s;
}

// Rows printed on the pool come out as the rows one after another, after
// what the console held, and all of it reaches the screen by the return.
TEST(RowPrinter, WritesTheRowsInOrder) {
  struct Case {
    int threads;
    std::int64_t rows;
    std::size_t row_room;  // large rooms make groups of few rows
  };
  const Case cases[] = {
      {1, 0, 64},        {1, 1, 64},    {1, 1000, 64},      {3, 1, 64},       {3, 7, 1 << 20},
      {3, 500, 1 << 19}, {4, 5000, 64}, {4, 2000, 1 << 20}, {8, 97, 1 << 21}, {8, 100000, 40},
  };
  for (const Case& c : cases) {
    platform::ThreadPool pool(c.threads);
    platform::Progress unshown;
    CapturedConsole out;
    out.console().write("head\n");
    report::print_rows(out.console(), pool, unshown, c.rows, c.row_room,
                       [](std::int64_t i, char* p) {
                         const std::string s = row_text(i);
                         std::memcpy(p, s.data(), s.size());
                         return p + s.size();
                       });
    std::string want = "head\n";
    for (std::int64_t i = 0; i < c.rows; ++i) want += row_text(i);
    EXPECT_EQ(out.shown(), c.rows > 0 ? want : "")
        << c.threads << " threads, " << c.rows << " rows";
    EXPECT_EQ(out.text(), want) << c.threads << " threads, " << c.rows << " rows";
  }
}

TEST(RowPrinter, ReportsTheRowsDone) {
  platform::ThreadPool pool(3);
  std::vector<std::string> line;
  double now = 0;
  // Every call a second later: each report of the rows done shows.
  platform::Progress progress(std::make_unique<testing_support::WritesSink>(&line),
                              [&] { return now += 1; });
  progress.begin("rows", 999);
  CapturedConsole out;
  report::print_rows(out.console(), pool, progress, 999, 1 << 20, [](std::int64_t, char* p) {
    *p = 'x';
    return p + 1;
  });
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), "\rrows 100%");
  EXPECT_EQ(out.text(), std::string(999, 'x'));
}

}  // namespace
