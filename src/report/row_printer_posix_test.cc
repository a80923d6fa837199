// The rows under a real address-space limit, in a child process: fewer and
// smaller groups, the same text.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/thread_pool.h"
#include "report/row_printer.h"
#include "support/captured_console.h"
#include "support/limited_child.h"

namespace gauss {

namespace {

std::string row_text(std::int64_t i) { return std::to_string(i) + ":" + std::string(i % 7, 'r') + "\n"; }

// 300 rows, each given 256 KiB of room (groups of 8 rows, 2 MiB, where
// memory allows), under a limit of `room` bytes beyond the console's: the
// child exits 0 where the text is every row in order, 10 where memory ran
// short, 11 where the text is wrong.
int print_limited(int threads, std::size_t room) {
  platform::ThreadPool pool(threads);
  platform::Progress unshown;
  testing_support::CapturedConsole out;
  out.console().write("head\n");
  out.console().flush();
  std::string want = "head\n";
  for (std::int64_t i = 0; i < 300; ++i) want += row_text(i);
  want.reserve(want.size() * 2);
  if (!testing_support::limit_address_space(room)) return 12;
  try {
    report::print_rows(out.console(), pool, unshown, 300, std::size_t{256} << 10,
                       [](std::int64_t i, char* p) {
                         const std::string s = row_text(i);
                         std::memcpy(p, s.data(), s.size());
                         return p + s.size();
                       });
  } catch (const std::bad_alloc&) {
    return out.shown() == "head\n" ? 10 : 11;
  }
  return out.text() == want ? 0 : 11;
}

TEST(RowPrinter, UnderALimitFewerAndSmallerGroupsPrintTheSameRows) {
  if (!testing_support::address_limits_hold()) {
    GTEST_SKIP() << "a sanitizer or an emulator reserves beyond any limit";
  }
  // Room for a group of 2 MiB and more; for less than one group but more
  // than a row (the groups shrink, and the workers' stacks may not fit); for
  // less than a row.
  const struct {
    std::size_t room;
    bool prints;
  } cases[] = {
      {std::size_t{16} << 20, true},
      {std::size_t{1200} << 10, true},
      {std::size_t{600} << 10, true},
      {std::size_t{64} << 10, false},
  };
  for (const int threads : {1, 3, 8}) {
    for (const auto& c : cases) {
      const std::string failed =
          testing_support::in_child([&] { return print_limited(threads, c.room); });
      EXPECT_EQ(failed, c.prints ? "" : "the child exited with 10")
          << threads << " threads, room " << (c.room >> 10) << " KiB";
    }
  }
}

}  // namespace

}  // namespace gauss
