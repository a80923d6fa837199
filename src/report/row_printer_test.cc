#include "report/row_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/captured_console.h"
#include "support/memory_source.h"

namespace gauss {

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

// Where two long texts part, briefly; empty where they are the same.
std::string difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  const std::size_t k =
      std::mismatch(got.begin(), got.begin() + std::min(got.size(), want.size()), want.begin())
          .first -
      got.begin();
  return std::to_string(got.size()) + " bytes against " + std::to_string(want.size()) +
         ", from byte " + std::to_string(k) + ": \"" + got.substr(k, 40) + "\" against \"" +
         want.substr(k, 40) + "\"";
}

char* put_row(std::int64_t i, char* p) {
  const std::string s = row_text(i);
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// Where the output refuses more at some byte, it holds exactly the bytes
// before it, whichever thread formatted the group that met it, and the
// failure goes to the run's thread.
TEST(RowPrinter, AFailingWriteLeavesExactlyThePrefixBeforeIt) {
  const std::int64_t rows = 20000;  // about 280 KB: several groups
  const std::string head = "head\n";
  std::string full = head;
  for (std::int64_t i = 0; i < rows; ++i) full += row_text(i);
  full += "tail\n";
  const std::size_t sizes[] = {
      0, 1, head.size(), head.size() + 1, 65536 + 7, full.size() / 2, full.size() - 1, full.size()};
  for (const int threads : {1, 2, 3, 8}) {
    for (const std::size_t room : sizes) {
      platform::ThreadPool pool(threads);
      platform::Progress unshown;
      testing_support::FailingSink out(room);
      testing_support::MemorySource in("");
      platform::Console console(&in, &out);
      const std::string what = std::to_string(threads) + " threads, room " + std::to_string(room);
      bool failed = false;
      try {
        console.write(head);
        report::print_rows(console, pool, unshown, rows, 64, put_row);
        console.write("tail\n");
        console.flush();
      } catch (const platform::OutputFailed& stop) {
        failed = true;
        EXPECT_STREQ(stop.failure.reason, "No space left on device") << what;
      }
      EXPECT_EQ(failed, room < full.size()) << what;
      EXPECT_EQ(difference(out.text, full.substr(0, room)), "") << what;
    }
  }
}

// A group whose formatting throws ends the rows with what was handed over
// before it: whole groups from the start.
TEST(RowPrinter, AThrowingRowLeavesTheGroupsBeforeIt) {
  const std::int64_t rows = 20000;
  std::string want;
  for (std::int64_t i = 0; i < rows; ++i) want += row_text(i);
  for (const int threads : {1, 2, 3, 8}) {
    platform::ThreadPool pool(threads);
    platform::Progress unshown;
    CapturedConsole out;
    EXPECT_THROW(report::print_rows(out.console(), pool, unshown, rows, 64,
                                    [](std::int64_t i, char* p) {
                                      if (i == 15000) throw std::runtime_error("row");
                                      return put_row(i, p);
                                    }),
                 std::runtime_error);
    const std::string& got = out.shown();
    EXPECT_EQ(difference(got, want.substr(0, got.size())), "") << threads;
    EXPECT_LE(got.size(), want.find("15000:")) << threads;
    EXPECT_TRUE(got.empty() || got.back() == '\n') << threads;
  }
}

}  // namespace

}  // namespace gauss
