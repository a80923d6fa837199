#include "report/row_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/positioned_sink.h"
#include "support/captured_console.h"
#include "support/memory_source.h"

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

// A file in memory that takes writes at offsets, and refuses every byte at
// or beyond a limit, as a file under a size limit does: a positioned write
// goes up to the limit, one in order too and then fails. Where it forgives,
// the limit holds for the positioned writes alone, as on a full disk whose
// room the parts further on took.
class LimitedFile : public platform::PositionedSink {
 public:
  explicit LimitedFile(std::size_t limit, bool forgives = false)
      : limit_(limit), forgives_(forgives) {
    std::strcpy(failure_.reason, "File too large");
  }

  void write(const char* data, std::size_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;
    const std::size_t k = forgives_ ? n : std::min(n, room(place_));
    put(place_, data, k);
    place_ += k;
    failed_ = k < n;
  }
  const platform::WriteFailure* failure() const override { return failed_ ? &failure_ : nullptr; }
  std::int64_t place() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_ ? -1 : static_cast<std::int64_t>(place_);
  }
  std::size_t write_at(std::uint64_t offset, const char* data, std::size_t n) noexcept override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++positioned_writes;
    const std::size_t k = std::min(n, room(offset));
    put(offset, data, k);
    return k;
  }
  void settle(std::uint64_t end) noexcept override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (text.size() > end) text.resize(end);
    place_ = end;
  }

  std::string text;
  int positioned_writes = 0;

 private:
  std::size_t room(std::uint64_t offset) const {
    return offset < limit_ ? limit_ - static_cast<std::size_t>(offset) : 0;
  }
  void put(std::uint64_t offset, const char* data, std::size_t n) {
    if (n == 0) return;
    if (text.size() < offset + n) text.resize(offset + n, '?');
    std::memcpy(text.data() + offset, data, n);
  }

  std::mutex mutex_;
  std::size_t limit_;
  bool forgives_;
  std::size_t place_ = 0;
  bool failed_ = false;
  platform::WriteFailure failure_;
};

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

// Rows of a file written at offsets leave exactly the bytes of a writer in
// order: all of them, or where the file refuses more, the prefix up to its
// limit and a failure, whichever thread's group met the limit first; and
// the file's place is at the end of what it holds.
TEST(RowPrinter, WritesAFileAtOffsetsAsInOrder) {
  const std::int64_t rows = 20000;  // about 280 KB: several groups
  const std::string head = "head\n";
  std::string want = head;
  for (std::int64_t i = 0; i < rows; ++i) want += row_text(i);
  const std::size_t sizes[] = {0,
                               1,
                               head.size(),
                               head.size() + 1,
                               65536 + 7,
                               want.size() / 2,
                               want.size() - 1,
                               want.size(),
                               want.size() + 1};
  for (const int threads : {1, 2, 3, 8}) {
    for (const std::size_t limit : sizes) {
      for (const bool forgives : {false, true}) {
        platform::ThreadPool pool(threads);
        platform::Progress unshown;
        LimitedFile file(limit, forgives);
        testing_support::MemorySource in("");
        platform::Console console(&in, &file);
        const std::string what = std::to_string(threads) + " threads, limit " +
                                 std::to_string(limit) + (forgives ? ", forgiving" : "");
        bool failed = false;
        try {
          console.write(head);
          report::print_rows(console, pool, unshown, rows, 64, put_row);
          console.write("tail\n");
          console.flush();
        } catch (const platform::OutputFailed& stop) {
          failed = true;
          EXPECT_STREQ(stop.failure.reason, "File too large") << what;
        }
        const std::string full = want + "tail\n";
        const bool fits = forgives || limit >= full.size();
        EXPECT_EQ(failed, !fits) << what;
        EXPECT_EQ(difference(file.text, fits ? full : full.substr(0, limit)), "") << what;
        if (limit > head.size()) {
          EXPECT_GT(file.positioned_writes, 0) << what;
        }
      }
    }
  }
}

// A group whose formatting throws ends the rows with what was handed over
// before it: whole groups from the start, and the file's place after them.
TEST(RowPrinter, AThrowingRowLeavesTheGroupsBeforeItInTheFile) {
  const std::int64_t rows = 20000;
  std::string want;
  for (std::int64_t i = 0; i < rows; ++i) want += row_text(i);
  for (const int threads : {1, 2, 3, 8}) {
    platform::ThreadPool pool(threads);
    platform::Progress unshown;
    LimitedFile file(~std::size_t{0});
    testing_support::MemorySource in("");
    platform::Console console(&in, &file);
    EXPECT_THROW(report::print_rows(console, pool, unshown, rows, 64,
                                    [](std::int64_t i, char* p) {
                                      if (i == 15000) throw std::runtime_error("row");
                                      return put_row(i, p);
                                    }),
                 std::runtime_error);
    EXPECT_EQ(difference(file.text, want.substr(0, file.text.size())), "") << threads;
    EXPECT_LE(file.text.size(), want.find("15000:")) << threads;
    EXPECT_TRUE(file.text.empty() || file.text.back() == '\n') << threads;
    EXPECT_EQ(file.place(), static_cast<std::int64_t>(file.text.size())) << threads;
  }
}

}  // namespace
