#include "platform/progress_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/memory_source.h"

namespace gauss {

namespace {

// The percentage is done·100/total rounded down, within 0 and 100, after
// the phase and right-aligned in three places.
TEST(ProgressLine, ShowsThePercentageRoundedDown) {
  const struct {
    std::int64_t done, total;
    std::string line;
  } cases[] = {
      {0, 7, "\rreading  0%"},     {1, 7, "\rreading 14%"},    {9, 100, "\rreading  9%"},
      {199, 200, "\rreading 99%"}, {5, 5, "\rreading 100%"},   {6, 5, "\rreading 100%"},
      {-1, 5, "\rreading  0%"},    {3, 0, "\rreading"},        {0, 0, "\rreading"},
      // The largest files, a byte short of their end: never 100 before it.
      {2499999999, 2500000000, "\rreading 99%"},
      {(std::int64_t{1} << 53) - 2, (std::int64_t{1} << 53) - 1, "\rreading 99%"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> writes;
    platform::ProgressLine line(std::make_unique<testing_support::WritesSink>(&writes));
    line.make_room("reading");
    line.show("reading", c.done, c.total);
    EXPECT_EQ(writes, std::vector<std::string>{c.line}) << c.done << " of " << c.total;
  }
}

// A shorter line covers what is left of the longest before it with blanks;
// the wipe covers the longest with blanks and leaves the cursor at its
// start; a wipe with nothing shown writes nothing.
TEST(ProgressLine, CoversLongerLinesAndWipesThemWhole) {
  std::vector<std::string> writes;
  platform::ProgressLine line(std::make_unique<testing_support::WritesSink>(&writes));
  line.clear();
  line.make_room("printing the check");
  line.show("printing the check", 50, 100);
  line.make_room("eliminating");
  line.show("eliminating", 1, 3);
  line.show("eliminating", 0, 0);
  line.clear();
  line.clear();
  const std::vector<std::string> want = {
      "\rprinting the check 50%",
      "\reliminating 33%" + std::string(7, ' '),
      "\reliminating" + std::string(11, ' '),
      "\r" + std::string(22, ' ') + "\r",
  };
  EXPECT_EQ(writes, want);
}

}  // namespace

}  // namespace gauss
