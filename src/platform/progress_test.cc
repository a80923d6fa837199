#include "platform/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_source.h"
#include "support/progress_record.h"

namespace gauss {

namespace {

// The lambda holds this and the sink the address of writes, so a Line must stay where it was made;
// progress comes last because it uses the other two.
struct Line {
  std::vector<std::string> writes;
  double now = 0;
  platform::Progress progress{std::make_unique<testing_support::WritesSink>(&writes),
                              [this] { return now; }};
};

TEST(Progress, ARunShorterThanTheDelayWritesNothing) {
  Line line;
  line.progress.begin("counting the equations", 100);
  line.now = 0.5;
  line.progress.advance(60);
  // Still under one second from the first begin(), though a second phase starts here.
  line.now = 0.99;
  line.progress.begin("reading the system", 100);
  line.progress.advance(100);
  line.progress.clear();
  EXPECT_TRUE(line.writes.empty());
}

TEST(Progress, ShowsPhasesInPlaceAndClearsThem) {
  Line line;
  line.progress.begin("counting the equations", 200);
  line.now = 1.0;  // the delay from the first phase's start is over
  line.progress.advance(150);
  line.now = 1.05;  // too soon to write again
  line.progress.advance(160);
  line.now = 1.2;
  line.progress.advance(200);
  // "counting the equations 100%" is 27 characters and "eliminating" 11, hence 16 blanks.
  line.now = 1.21;  // a new phase shows at once, over the longer line before it
  line.progress.begin("eliminating", 0);
  line.now = 1.5;
  line.progress.begin("printing the check", 1000);
  line.now = 1.7;
  // 5 * 100 / 1000 gives 0, so the same text is written again: the interval has passed, and
  // unchanged text is not held back.
  line.progress.advance(5);
  line.progress.clear();
  line.progress.clear();  // nothing left to clear
  const std::vector<std::string> want = {
      "\rcounting the equations 75%",
      "\rcounting the equations 100%",
      "\reliminating" + std::string(16, ' '),
      "\rprinting the check  0%" + std::string(5, ' '),
      "\rprinting the check  0%" + std::string(5, ' '),
      "\r" + std::string(27, ' ') + "\r",
  };
  EXPECT_EQ(line.writes, want);
}

TEST(Progress, ShowsAgainAfterBeingCleared) {
  Line line;
  line.progress.begin("reading the system", 10);
  line.now = 2;
  line.progress.advance(10);
  line.progress.clear();
  // Only 0.01 after the last write, yet the new phase shows; the width was reset by clear(), so no
  // blanks follow.
  line.now = 2.01;
  line.progress.begin("printing the system", 4);
  const std::vector<std::string> want = {
      "\rreading the system 100%",
      "\r" + std::string(23, ' ') + "\r",
      "\rprinting the system  0%",
  };
  EXPECT_EQ(line.writes, want);
}

// A listener gets the same moments as the line, as values: done within 0
// and the total, 0 where the total is not known, and a clear only where
// something was shown.
TEST(Progress, ShowsValuesToAListener) {
  using testing_support::ProgressCall;
  testing_support::ProgressRecord record;
  double now = 0;
  platform::Progress progress(record, [&now] { return now; });
  progress.begin("counting the equations", 40);
  progress.clear();  // nothing shown yet
  now = 1.0;
  progress.advance(10);
  now = 1.05;  // too soon
  progress.advance(20);
  now = 1.2;
  progress.advance(45);  // past the total: a file that grew
  progress.begin("eliminating", 0);
  now = 1.4;
  progress.advance(3);
  progress.clear();
  progress.clear();
  now = 1.41;
  progress.begin("printing the check", 2);
  progress.clear();
  const std::vector<ProgressCall> want = {
      {"counting the equations", 10, 40}, {"counting the equations", 40, 40},
      {"eliminating", 0, 0},              {"eliminating", 0, 0},
      {"", 0, 0, true},                   {"printing the check", 0, 2},
      {"", 0, 0, true},
  };
  EXPECT_EQ(record.calls, want);
}

TEST(Progress, WantedByDefaultOnlyForATerminalBesideRedirectedOutput) {
  using Mode = gauss::ProgressMode;
  const struct {
    bool out_terminal, err_terminal;
    Mode mode;
    bool wanted;
  } cases[] = {
      {false, true, Mode::kAuto, true},    {true, true, Mode::kAuto, false},
      {false, false, Mode::kAuto, false},  {true, false, Mode::kAuto, false},
      {false, true, Mode::kNever, false},  {true, true, Mode::kNever, false},
      {false, true, Mode::kAlways, true},  {true, true, Mode::kAlways, true},
      {false, false, Mode::kAlways, true}, {true, false, Mode::kAlways, true},
  };
  // The printed digits on a failure are output terminal, error terminal and mode.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::progress_wanted(c.out_terminal, c.err_terminal, c.mode), c.wanted)
        << c.out_terminal << c.err_terminal << static_cast<int>(c.mode);
  }
}

}  // namespace

}  // namespace gauss
