#include "driver/run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/file_system.h"
#include "support/captured_console.h"
#include "support/memory_source.h"
#include "support/progress_record.h"
#include "support/solver_settings.h"

namespace gauss {

namespace {

using testing_support::CapturedConsole;
using testing_support::MemorySource;

const std::string kScreen(25, '\n');
const std::string kPrompt = "\nInput filename: ";

class UnreadableSource : public platform::ByteSource {
 public:
  long read(unsigned char*, std::size_t) override { return -1; }
  bool rewind() override { return true; }
};

// Serves its bytes for the count, then cannot go back, as a pipe.
class OnceSource : public MemorySource {
 public:
  using MemorySource::MemorySource;
  bool rewind() override { return false; }
};

// Serves its bytes, then fails on the read after them.
class BreakingSource : public MemorySource {
 public:
  using MemorySource::MemorySource;
  long read(unsigned char* buf, std::size_t n) override {
    const long got = MemorySource::read(buf, n);
    return got == 0 && reads_++ > 0 ? -1 : got;
  }

 private:
  int reads_ = 0;  // the count's end is fine; the reading's is not
};

// Files in memory. A file's later versions are served by its later
// openings (the last one from then on); an empty version means removed.
class FakeFileSystem : public platform::FileSystem {
 public:
  std::map<std::string, std::vector<std::optional<std::string>>> files;

  std::unique_ptr<platform::ByteSource> open(const std::string& name) override {
    if (name == "unreadable") return std::make_unique<UnreadableSource>();
    if (name == "pipe") return std::make_unique<OnceSource>("2 1 3\n1 -1 0\n");
    // Short: the reading runs into the read error before its numbers.
    if (name == "breaking") return std::make_unique<BreakingSource>("2 1 3\n1 -1\n");
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    auto& versions = it->second;
    std::optional<std::string> now = versions.front();
    if (versions.size() > 1) versions.erase(versions.begin());
    if (!now) return nullptr;
    return std::make_unique<MemorySource>(*now, 3);
  }
};

struct RunResult {
  int status;
  std::string output;
};

RunResult run_with(FakeFileSystem& fs, const std::string& typed, const gauss::Options& options) {
  CapturedConsole console(typed);
  platform::Progress unshown;
  const int status = driver::run(console.console(), fs, unshown, options);
  return {status, console.text()};
}

// Every run test runs with each kernel choice at each thread count: none
// may change a byte or a status.
struct Setting {
  const char* kernel;
  int threads;
};

class Run : public testing::TestWithParam<Setting> {
 protected:
  gauss::Options options() const {
    gauss::Options o;
    o.kernel = GetParam().kernel;
    o.threads = GetParam().threads;
    return o;
  }
  RunResult run_with(FakeFileSystem& fs, const std::string& typed) const {
    return gauss::run_with(fs, typed, options());
  }
};

std::vector<Setting> settings() {
  std::vector<Setting> all;
  for (const char* kernel : {"auto", "scalar"}) {
    for (const int threads : testing_support::tested_thread_counts()) all.push_back({kernel, threads});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Settings, Run, testing::ValuesIn(settings()),
                         [](const testing::TestParamInfo<Setting>& info) {
                           return std::string(info.param.kernel) + "_" +
                                  std::to_string(info.param.threads) + "_threads";
                         });

// The first two listings of the system 2 1 3 / 1 -1 0: as read, and triangular.
const std::string kFirstTwoListings =
    "\n"
    " +2.000000*X0 +1.000000*X1 =3.000000\n"
    " +1.000000*X0 -1.000000*X1 =0.000000\n"
    "\n"
    " +2.000000*X0 +1.000000*X1 =3.000000\n"
    " +0.000000*X0 -1.500000*X1 =-1.500000\n";

const std::string kResultOfOnes =
    "\n"
    "Result\n"
    "X0 = 1.000000\n"
    "X1 = 1.000000\n";

const std::string kSixteenLines = kFirstTwoListings +
                                  "\n"
                                  " +2.000000*X0 +1.000000*X1 =3.000000\n"
                                  " +1.000000*X0 -1.000000*X1 =0.000000\n"
                                  "\n"
                                  "3.000000\t3.000000\n"
                                  "0.000000\t0.000000\n" +
                                  kResultOfOnes;

TEST_P(Run, CompletedRun) {
  FakeFileSystem fs;
  fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
  const RunResult r = run_with(fs, "sys\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_EQ(r.output, kScreen + kPrompt + kSixteenLines);
}

TEST_P(Run, PromptsAgainForNamesThatDoNotOpenOrCannotBeRead) {
  FakeFileSystem fs;
  fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
  // A file that fails at its rewind or in its reading counts as unreadable.
  const RunResult r = run_with(fs, "\n\n  missing unreadable pipe\n\nbreaking sys\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_EQ(r.output, kScreen + kPrompt + kPrompt + kPrompt + kPrompt + kPrompt + kSixteenLines);
}

TEST_P(Run, EndOfInputBeforeAFileOpens) {
  FakeFileSystem fs;
  // What is typed, and the prompts shown: one, and one more after each name that fails.
  const struct {
    std::string typed;
    int prompts;
  } cases[] = {{"", 1}, {"\n\n", 1}, {"missing", 2}, {"missing\nunreadable \n", 3}};
  for (const auto& c : cases) {
    const RunResult r = run_with(fs, c.typed);
    EXPECT_EQ(r.status, driver::kNoInput) << c.typed;
    std::string expected = kScreen;
    for (int k = 0; k < c.prompts; ++k) expected += kPrompt;
    EXPECT_EQ(r.output, expected) << c.typed;
  }
}

TEST_P(Run, ZeroPivotStopsAfterTheFirstListing) {
  FakeFileSystem fs;
  fs.files["sys"] = {"1 1 2\n1 1 3\n"};
  const RunResult r = run_with(fs, "sys");
  EXPECT_EQ(r.status, driver::kNoSolution);
  EXPECT_EQ(r.output, kScreen + kPrompt +
                          "\n"
                          " +1.000000*X0 +1.000000*X1 =2.000000\n"
                          " +1.000000*X0 +1.000000*X1 =3.000000\n"
                          "\nSolution is not exist.\n");
}

// Input that must not be read: a run with a file named never reads it.
class UntouchedSource : public platform::ByteSource {
 public:
  long read(unsigned char*, std::size_t) override {
    read_ = true;
    return -1;
  }
  bool rewind() override { return true; }
  bool read_ = false;
};

TEST_P(Run, StartsWithTheFileNamedOrWithoutTheDialogue) {
  const std::string kZeroPivot =
      "\n"
      " +1.000000*X0 +1.000000*X1 =2.000000\n"
      " +1.000000*X0 +1.000000*X1 =3.000000\n"
      "\nSolution is not exist.\n";
  // The run's start; standard output and error, and the status.
  const struct {
    std::optional<std::string> file;
    bool dialogue;
    std::string typed;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"sys", true, "", kScreen + kPrompt + kSixteenLines, "", driver::kCompleted},
      {"pivot", true, "", kScreen + kPrompt + kZeroPivot, "", driver::kNoSolution},
      {"sys", false, "", kSixteenLines, "", driver::kCompleted},
      // Not opened: nothing on standard output, the host's reason on standard error.
      {"missing", true, "", "", "gauss: cannot open 'missing': not a file that can be read\n",
       driver::kCannotOpen},
      {"", true, "", "", "gauss: cannot open '': not a file that can be read\n",
       driver::kCannotOpen},
      {"a\nb", true, "", "", "gauss: cannot open 'a\\x0Ab': not a file that can be read\n",
       driver::kCannotOpen},
      // Opened, then the count or the reading fails: after the prompt, no other prompt.
      {"breaking", true, "", kScreen + kPrompt, "gauss: cannot open 'breaking': a read from it failed\n",
       driver::kCannotOpen},
      {"pipe", false, "", "", "gauss: cannot open 'pipe': a read from it failed\n",
       driver::kCannotOpen},
      // Typed names without the dialogue: no screen clearing, no prompts.
      // A typed name that does not open: its line, and the next name is read.
      {std::nullopt, false, "missing sys", kSixteenLines,
       "gauss: cannot open 'missing': not a file that can be read\n", driver::kCompleted},
      {std::nullopt, false, "missing", "", "gauss: cannot open 'missing': not a file that can be read\n",
       driver::kNoInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.value_or("(typed) " + c.typed));
    FakeFileSystem fs;
    fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
    fs.files["pivot"] = {"1 1 2\n1 1 3\n"};
    UntouchedSource untouched;
    MemorySource typed(c.typed, 5);
    testing_support::StringSink out;
    testing_support::StringSink err;
    platform::Console console(c.file ? static_cast<platform::ByteSource*>(&untouched) : &typed,
                              &out, &err);
    platform::Progress unshown;
    gauss::Start start;
    start.file = c.file;
    start.dialogue = c.dialogue;
    gauss::ReadFailure failure;
    EXPECT_EQ(driver::run(console, fs, unshown, options(), start, nullptr, &failure), c.status);
    EXPECT_EQ(out.text, c.out);
    EXPECT_EQ(err.text, c.err);
    EXPECT_FALSE(untouched.read_);
    // Where the run could not open its file, the caller has the line's cause as a value; a
    // typed name that did not open is no failure of the run.
    if (c.status == driver::kCannotOpen) {
      EXPECT_TRUE(c.err.ends_with(": " + failure.words + "\n")) << failure.words;
    } else {
      EXPECT_EQ(failure.words, "");
    }
  }
}

TEST_P(Run, TheFileDashIsTheInputReadTwice) {
  // Input of a file's bytes, in pieces as from a pipe: the named file's run, both readings of
  // the same bytes (a second reading of a pipe itself would find nothing).
  for (const bool dialogue : {true, false}) {
    FakeFileSystem fs;
    MemorySource typed("2 1 3\n1 -1 0\n", 4);
    testing_support::StringSink out;
    testing_support::StringSink err;
    platform::Console console(&typed, &out, &err);
    platform::Progress unshown;
    gauss::Start start;
    start.file = "-";
    start.dialogue = dialogue;
    EXPECT_EQ(driver::run(console, fs, unshown, options(), start), driver::kCompleted);
    EXPECT_EQ(out.text, (dialogue ? kScreen + kPrompt : "") + kSixteenLines);
    EXPECT_EQ(err.text, "");
  }
}

TEST_P(Run, FileRemovedBeforeTheSecondReading) {
  FakeFileSystem fs;
  fs.files["sys"] = {"2 1 3\n1 -1 0\n", std::nullopt};
  const RunResult r = run_with(fs, "sys\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  // The third listing repeats the second; the check is the triangular one.
  EXPECT_EQ(r.output, kScreen + kPrompt + kFirstTwoListings +
                          "\n"
                          " +2.000000*X0 +1.000000*X1 =3.000000\n"
                          " +0.000000*X0 -1.500000*X1 =-1.500000\n"
                          "\n"
                          "3.000000\t3.000000\n"
                          "-1.500000\t-1.500000\n" +
                          kResultOfOnes);
}

TEST_P(Run, FileChangedBetweenTheReadingsKeepsTheOldCount) {
  FakeFileSystem fs;
  // Three equations now, but N stays 2: the first six numbers are read.
  fs.files["sys"] = {"2 1 3\n1 -1 0\n", "4 5 6\n7 8 9\n10 11 12\n"};
  const RunResult r = run_with(fs, "sys\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  const std::string tail =
      "\n"
      " +4.000000*X0 +5.000000*X1 =6.000000\n"
      " +7.000000*X0 +8.000000*X1 =9.000000\n"
      "\n"
      "9.000000\t6.000000\n"
      "15.000000\t9.000000\n" +
      kResultOfOnes;
  ASSERT_GE(r.output.size(), tail.size());
  EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
}

// A file whose reads fail once they reach byte fault, through read() and
// read_at() alike, as a disk's EIO; it says so as the host's files do.
class FaultySource : public platform::FileSource {
 public:
  FaultySource(std::string bytes, std::size_t fault) : bytes_(std::move(bytes), 3), fault_(fault) {}
  long read(unsigned char* buf, std::size_t n) override {
    const long got = read_at(pos_, buf, n);
    if (got > 0) pos_ += static_cast<std::size_t>(got);
    return got;
  }
  bool rewind() override {
    pos_ = 0;
    return true;
  }
  std::int64_t length() const override { return bytes_.length(); }
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    if (offset >= fault_) {
      failed_ = true;
      return -1;
    }
    return bytes_.read_at(offset, buf, std::min<std::size_t>(n, fault_ - offset));
  }
  platform::Failure read_failure() const override {
    return failed_ ? platform::Failure{EIO, "Input/output error"} : platform::Failure();
  }

 private:
  MemorySource bytes_;
  std::size_t fault_;
  std::size_t pos_ = 0;
  std::atomic<bool> failed_{false};
};

// Serves bytes at the first opening and a source faulty from byte fault on
// at the second.
class FaultyAgainFileSystem : public platform::FileSystem {
 public:
  FaultyAgainFileSystem(std::string bytes, std::size_t fault)
      : bytes_(std::move(bytes)), fault_(fault) {}
  std::unique_ptr<platform::ByteSource> open(const std::string&) override {
    if (++openings_ == 1) return std::make_unique<MemorySource>(bytes_, 3);
    return std::make_unique<FaultySource>(bytes_, fault_);
  }

 private:
  std::string bytes_;
  std::size_t fault_;
  int openings_ = 0;
};

TEST_P(Run, AReadThatFailsAtTheSecondReadingEndsTheRunWithItsOwnStatus) {
  const std::string system = "2 1 3\n1 -1 0\n";
  // Blanks enough for the reading to be split over threads, the fault in a later part.
  const std::string wide = "2 1" + std::string(3 << 20, ' ') + "3\n1 -1 0\n";
  const struct {
    std::string bytes;
    std::size_t fault;
  } cases[] = {
      // At its first read, in the middle, at the byte after the last number.
      {system, 0}, {system, 5}, {system, system.size() - 1},
      {wide, std::size_t{2} << 20},
  };
  const auto run_on = [&](const std::string& bytes, std::size_t fault, int expected_status) {
    FaultyAgainFileSystem fs(bytes, fault);
    MemorySource typed("sys\n");
    testing_support::StringSink out;
    testing_support::StringSink err;
    platform::Console console(&typed, &out, &err);
    platform::Progress unshown;
    gauss::ReadFailure failure;
    EXPECT_EQ(driver::run(console, fs, unshown, options(), {}, nullptr, &failure),
              expected_status);
    return std::tuple(out.text, err.text, failure);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes, fault at " + std::to_string(c.fault));
    const auto [out, err, failure] = run_on(c.bytes, c.fault, driver::kReadFailed);
    // What was written before stays; nothing made from a mix of values follows it.
    EXPECT_EQ(out, kScreen + kPrompt + kFirstTwoListings);
    EXPECT_EQ(err, "gauss: cannot read 'sys' again: Input/output error\n");
    // The caller gets the cause as a value, not only as the line's words.
    EXPECT_EQ(failure.error, EIO);
    EXPECT_EQ(failure.words, "Input/output error");
  }
  // A fault past the end is never met.
  const auto [out, err, failure] = run_on(system, system.size() + 1, driver::kCompleted);
  EXPECT_EQ(out, kScreen + kPrompt + kSixteenLines);
  EXPECT_EQ(err, "");
  EXPECT_EQ(failure.words, "");
}

// Opens a file and notes what the screen showed at that moment.
class WatchingFileSystem : public FakeFileSystem {
 public:
  explicit WatchingFileSystem(const CapturedConsole* console) : console_(console) {}
  std::unique_ptr<platform::ByteSource> open(const std::string& name) override {
    screens.push_back(console_->shown());
    return FakeFileSystem::open(name);
  }
  std::vector<std::string> screens;

 private:
  const CapturedConsole* console_;
};

TEST_P(Run, ListingsReachTheScreenBeforeTheNextLongPhase) {
  CapturedConsole console("sys\n");
  WatchingFileSystem fs(&console);
  fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
  platform::Progress unshown;
  ASSERT_EQ(driver::run(console.console(), fs, unshown, options()), driver::kCompleted);
  ASSERT_EQ(fs.screens.size(), 2u);
  // The first opening follows the prompt; the second comes after the
  // second listing, which must already show.
  EXPECT_EQ(fs.screens[0], kScreen + kPrompt);
  EXPECT_EQ(fs.screens[1], kScreen + kPrompt + kFirstTwoListings);
}

// The phases a run showed, in order, each once; and whether it ended by
// clearing the line.
struct Shown {
  std::vector<std::string> phases;
  bool cleared;
};

Shown shown_phases(const std::vector<std::string>& writes) {
  Shown s{{}, false};
  for (const std::string& w : writes) {
    const std::size_t end = w.find_first_of("0123456789");
    std::string phase = w.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    phase.erase(phase.find_last_not_of(" \r") + 1);
    s.cleared = phase.empty();
    if (!s.cleared && (s.phases.empty() || s.phases.back() != phase)) s.phases.push_back(phase);
  }
  return s;
}

TEST_P(Run, ShowsItsPhasesOnTheProgressLineAndClearsIt) {
  const struct {
    std::string system;
    int status;
    std::vector<std::string> phases;
  } cases[] = {
      {"2 1 3\n1 -1 0\n",
       driver::kCompleted,
       {"counting the equations", "reading the system", "printing the system", "eliminating",
        "printing the triangular system", "reading the system again", "printing the system",
        "printing the check"}},
      {"1 1 2\n1 1 3\n",
       driver::kNoSolution,
       {"counting the equations", "reading the system", "printing the system", "eliminating"}},
  };
  for (const auto& c : cases) {
    FakeFileSystem fs;
    fs.files["sys"] = {c.system};
    std::vector<std::string> writes;
    double now = 0;
    // Each look at the clock a second later: every phase shows.
    platform::Progress progress(std::make_unique<testing_support::WritesSink>(&writes),
                                [&] { return now += 1; });
    CapturedConsole console("sys\n");
    EXPECT_EQ(driver::run(console.console(), fs, progress, options()), c.status);
    const Shown shown = shown_phases(writes);
    EXPECT_EQ(shown.phases, c.phases);
    EXPECT_TRUE(shown.cleared);
    // Standard output is the same as without the line.
    EXPECT_EQ(console.text(), run_with(fs, "sys\n").output);
  }
}

// The same phases as values: each with its total (the file's bytes for a
// reading, N for the others), done rising to it, and a clear at the end;
// an elimination that meets a zero pivot stops short of N.
TEST_P(Run, ShowsItsPhasesAsValuesToAListener) {
  using testing_support::ShownPhase;
  // Diagonal, with a right-hand side of 1s: 120 equations, each line N+1
  // numbers of 2 bytes each.
  constexpr std::int64_t kN = 120;
  std::string diagonal;
  for (std::int64_t i = 0; i < kN; ++i) {
    for (std::int64_t j = 0; j < kN; ++j) diagonal += j == i ? "2 " : "0 ";
    diagonal += "1\n";
  }
  const std::int64_t bytes = kN * (kN + 1) * 2;
  ASSERT_EQ(static_cast<std::int64_t>(diagonal.size()), bytes);
  const struct {
    std::string system;
    int status;
    std::vector<ShownPhase> phases;
  } cases[] = {
      {diagonal,
       driver::kCompleted,
       {{"counting the equations", bytes, bytes},
        {"reading the system", bytes, bytes},
        {"printing the system", kN, kN},
        {"eliminating", kN, kN},
        {"printing the triangular system", kN, kN},
        {"reading the system again", bytes, bytes},
        {"printing the system", kN, kN},
        {"printing the check", kN, kN}}},
      {"1 1 2\n1 1 3\n",
       driver::kNoSolution,
       {{"counting the equations", 12, 12},
        {"reading the system", 12, 12},
        {"printing the system", 2, 2}}},
  };
  for (const auto& c : cases) {
    FakeFileSystem fs;
    fs.files["sys"] = {c.system};
    testing_support::ProgressRecord record;
    double now = 0;
    // Each look at the clock a second later: every call shows.
    platform::Progress progress(record, [&] { return now += 1; });
    CapturedConsole console("sys\n");
    EXPECT_EQ(driver::run(console.console(), fs, progress, options()), c.status);
    std::vector<ShownPhase> phases = testing_support::shown_phases(record.calls);
    ASSERT_FALSE(record.calls.empty());
    EXPECT_TRUE(record.calls.back().cleared);
    if (c.status == driver::kNoSolution) {
      // Stopped at the second pivot, short of the total.
      ASSERT_EQ(phases.size(), c.phases.size() + 1);
      EXPECT_EQ(phases.back().phase, "eliminating");
      EXPECT_EQ(phases.back().total, 2);
      EXPECT_LT(phases.back().last_done, 2);
      EXPECT_TRUE(phases.back().in_order);
      phases.pop_back();
    }
    EXPECT_EQ(phases, c.phases);
  }
}

TEST_P(Run, ASystemLargeEnoughToBeReadAndPrintedInParts) {
  // A diagonal system of 600 equations: its file (over 700 KB) is longer
  // than the chunks the count and the reading take, and its listings are
  // printed in many groups of rows. Diagonal entry 1 + i % 3 and right-hand
  // side (1 + i % 3) * (i % 5): every multiplier is zero, so the triangular
  // listing is the first, and the solution is i % 5 exactly.
  constexpr int kN = 600;
  const auto diagonal = [](int i) { return 1 + i % 3; };
  std::string file, listing = "\n", check = "\n", result = "\nResult\n";
  for (int i = 0; i < kN; ++i) {
    const int rhs = diagonal(i) * (i % 5);
    for (int j = 0; j < kN; ++j) {
      file += j == i ? std::to_string(diagonal(i)) + " " : "0 ";
      listing += " +" + std::to_string(j == i ? diagonal(i) : 0) + ".000000*X" + std::to_string(j);
    }
    file += std::to_string(rhs) + "\n";
    listing += " =" + std::to_string(rhs) + ".000000\n";
    check += std::to_string(rhs) + ".000000\t" + std::to_string(rhs) + ".000000\n";
    result += "X" + std::to_string(i) + " = " + std::to_string(i % 5) + ".000000\n";
  }
  FakeFileSystem fs;
  fs.files["big"] = {file};
  const RunResult r = run_with(fs, "big\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_TRUE(r.output == kScreen + kPrompt + listing + listing + listing + check + result)
      << "the output differs from its expected " << r.output.size() << " bytes";
}

TEST_P(Run, EmptySystem) {
  FakeFileSystem fs;
  fs.files["empty"] = {"\n\n"};
  const RunResult r = run_with(fs, "empty\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_EQ(r.output, kScreen + kPrompt + "\n\n\n\n\nResult\n");
}

TEST_P(Run, TooManyEquationsIsReportedWithTheTrueCount) {
  FakeFileSystem fs;
  std::string lines;
  for (int i = 0; i < 16384; ++i) lines += "1\n";
  fs.files["big"] = {lines};
  const RunResult r = run_with(fs, "big\n");
  EXPECT_EQ(r.status, driver::kNoMemory);
  EXPECT_EQ(r.output, kScreen + kPrompt + "\nNot enough memory to allocate for 16384 equations.\n");
}

// A console whose standard output takes room bytes and then fails.
struct FailingRun {
  FailingRun(FakeFileSystem& fs, const std::string& typed, std::size_t room, bool reader_gone,
             const gauss::Options& options)
      : in(typed, 5), out(room, reader_gone), console(&in, &out, &err) {
    status = driver::run(console, fs, unshown, options);
  }
  platform::Progress unshown;
  MemorySource in;
  testing_support::FailingSink out;
  testing_support::StringSink err;
  platform::Console console;
  int status;
};

// Counts the openings of each name.
class CountingFileSystem : public FakeFileSystem {
 public:
  std::unique_ptr<platform::ByteSource> open(const std::string& name) override {
    ++openings;
    return FakeFileSystem::open(name);
  }
  int openings = 0;
};

TEST_P(Run, TheFirstFailedWriteEndsTheRunAtOnceWithStatusThree) {
  const std::string whole = kScreen + kPrompt + kSixteenLines;
  const std::size_t after_first = (kScreen + kPrompt).size() + 75;
  const std::size_t after_second = (kScreen + kPrompt + kFirstTwoListings).size();
  struct Case {
    std::size_t room;
    int openings;  // the second opening comes only after the second listing
  };
  const Case cases[] = {
      {0, 0}, {10, 0}, {kScreen.size() + kPrompt.size() - 1, 0},
      {after_first - 1, 1}, {after_first, 1}, {after_second - 1, 1}, {after_second, 2},
      {whole.size() - 1, 2},
  };
  ASSERT_EQ(whole.substr(after_first - 4, 5), "000\n\n") << "listing boundaries";
  ASSERT_EQ(whole.substr(after_second - 4, 5), "000\n\n") << "listing boundaries";
  for (const Case& c : cases) {
    for (const bool reader_gone : {false, true}) {
      CountingFileSystem fs;
      fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
      FailingRun r(fs, "sys\n", c.room, reader_gone, options());
      EXPECT_EQ(r.status, driver::kOutputFailed) << c.room;
      EXPECT_EQ(r.out.text, whole.substr(0, c.room)) << c.room;
      EXPECT_EQ(r.out.late_writes, 0) << c.room;
      EXPECT_EQ(fs.openings, c.openings) << c.room;
      EXPECT_EQ(r.err.text,
                reader_gone ? "" : "gauss: cannot write standard output: No space left on device\n")
          << c.room;
    }
  }
}

TEST_P(Run, OutputThatAllGoesThroughIsNoFailure) {
  FakeFileSystem fs;
  fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
  const std::string whole = kScreen + kPrompt + kSixteenLines;
  FailingRun r(fs, "sys\n", whole.size(), false, options());
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_EQ(r.out.text, whole);
  EXPECT_EQ(r.err.text, "");
}

TEST_P(Run, AFailureAtTheLastFlushOfEveryEndingIsReported) {
  // Each ending flushes what it wrote last; that flush too can fail.
  struct Case {
    const char* typed;
    std::string file;
    std::string output;
  };
  const Case cases[] = {
      {"", "", kScreen + kPrompt},
      {"sys", "1 1 2\n1 1 3\n",
       kScreen + kPrompt + "\n +1.000000*X0 +1.000000*X1 =2.000000\n"
       " +1.000000*X0 +1.000000*X1 =3.000000\n\nSolution is not exist.\n"},
      {"sys", [] {
         std::string lines;
         for (int i = 0; i < 16384; ++i) lines += "1\n";
         return lines;
       }(),
       kScreen + kPrompt + "\nNot enough memory to allocate for 16384 equations.\n"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.files["sys"] = {c.file};
    FailingRun r(fs, c.typed, c.output.size(), false, options());
    EXPECT_NE(r.status, driver::kOutputFailed) << c.output;
    EXPECT_EQ(r.out.text, c.output);
  }
  FakeFileSystem fs;
  fs.files["sys"] = {"1 1 2\n1 1 3\n"};
  FailingRun r(fs, "sys", cases[1].output.size() - 1, false, options());
  EXPECT_EQ(r.status, driver::kOutputFailed);
}

// Runs out of memory at an opening: the first or the second.
class ShortOfMemoryFileSystem : public FakeFileSystem {
 public:
  explicit ShortOfMemoryFileSystem(int failing) : failing_(failing) {}
  std::unique_ptr<platform::ByteSource> open(const std::string& name) override {
    if (++openings_ == failing_) throw std::bad_alloc();
    return FakeFileSystem::open(name);
  }

 private:
  int failing_;
  int openings_ = 0;
};

TEST_P(Run, MemoryRunningOutOutsideTheStoreEndsTheRunWithEarlierOutputFlushed) {
  const std::string before_second = kScreen + kPrompt + kFirstTwoListings;
  for (const int failing : {1, 2}) {
    ShortOfMemoryFileSystem fs(failing);
    fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
    CapturedConsole console("sys\n");
    platform::Progress unshown;
    EXPECT_EQ(driver::run(console.console(), fs, unshown, options()), driver::kNoMemory);
    EXPECT_EQ(console.shown(), failing == 1 ? kScreen + kPrompt : before_second)
        << "flushed, and no memory message: the store was not short";
  }
}

}  // namespace

}  // namespace gauss
