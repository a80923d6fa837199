#include "driver/run.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "support/captured_console.h"
#include "support/memory_source.h"
#include "store/store.h"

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

// Files in memory. A file's later versions are served by its later
// openings (the last one from then on); an empty version means removed.
class FakeFileSystem : public platform::FileSystem {
 public:
  FakeFileSystem() { platform::set_file_system(this); }
  ~FakeFileSystem() override { platform::set_file_system(nullptr); }
  FakeFileSystem(const FakeFileSystem&) = delete;
  FakeFileSystem& operator=(const FakeFileSystem&) = delete;

  std::map<std::string, std::vector<std::optional<std::string>>> files;

  std::unique_ptr<platform::ByteSource> open(const std::string& name) override {
    if (name == "unreadable") return std::make_unique<UnreadableSource>();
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

RunResult run_with(const std::string& typed) {
  CapturedConsole console(typed);
  store::N = 0;
  const int status = driver::run();
  return {status, console.text()};
}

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

TEST(Run, CompletedRun) {
  FakeFileSystem fs;
  fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
  const RunResult r = run_with("sys\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_EQ(r.output, kScreen + kPrompt + kSixteenLines);
}

TEST(Run, PromptsAgainForNamesThatDoNotOpenOrCannotBeRead) {
  FakeFileSystem fs;
  fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
  const RunResult r = run_with("\n\n  missing unreadable\n\nsys\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_EQ(r.output, kScreen + kPrompt + kPrompt + kPrompt + kSixteenLines);
}

TEST(Run, EndOfInputBeforeAFileOpens) {
  FakeFileSystem fs;
  for (const std::string typed : {"", "\n\n", "missing", "missing\nunreadable \n"}) {
    const RunResult r = run_with(typed);
    EXPECT_EQ(r.status, driver::kNoInput) << typed;
    const std::size_t attempts = typed.empty() || typed == "\n\n" ? 1 : typed == "missing" ? 2 : 3;
    std::string expected = kScreen;
    for (std::size_t k = 0; k < attempts; ++k) expected += kPrompt;
    EXPECT_EQ(r.output, expected) << typed;
  }
}

TEST(Run, ZeroPivotStopsAfterTheFirstListing) {
  FakeFileSystem fs;
  fs.files["sys"] = {"1 1 2\n1 1 3\n"};
  const RunResult r = run_with("sys");
  EXPECT_EQ(r.status, driver::kNoSolution);
  EXPECT_EQ(r.output, kScreen + kPrompt +
                          "\n"
                          " +1.000000*X0 +1.000000*X1 =2.000000\n"
                          " +1.000000*X0 +1.000000*X1 =3.000000\n"
                          "\nSolution is not exist.\n");
  store::freematrix();  // the stopped run leaves that to its process's end
}

TEST(Run, FileRemovedBeforeTheSecondReading) {
  FakeFileSystem fs;
  fs.files["sys"] = {"2 1 3\n1 -1 0\n", std::nullopt};
  const RunResult r = run_with("sys\n");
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

TEST(Run, FileChangedBetweenTheReadingsKeepsTheOldCount) {
  FakeFileSystem fs;
  // Three equations now, but N stays 2: the first six numbers are read.
  fs.files["sys"] = {"2 1 3\n1 -1 0\n", "4 5 6\n7 8 9\n10 11 12\n"};
  const RunResult r = run_with("sys\n");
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

TEST(Run, ListingsReachTheScreenBeforeTheNextLongPhase) {
  CapturedConsole console("sys\n");
  WatchingFileSystem fs(&console);
  fs.files["sys"] = {"2 1 3\n1 -1 0\n"};
  store::N = 0;
  ASSERT_EQ(driver::run(), driver::kCompleted);
  ASSERT_EQ(fs.screens.size(), 2u);
  // The first opening follows the prompt; the second comes after the
  // second listing, which must already show.
  EXPECT_EQ(fs.screens[0], kScreen + kPrompt);
  EXPECT_EQ(fs.screens[1], kScreen + kPrompt + kFirstTwoListings);
}

TEST(Run, EmptySystem) {
  FakeFileSystem fs;
  fs.files["empty"] = {"\n\n"};
  const RunResult r = run_with("empty\n");
  EXPECT_EQ(r.status, driver::kCompleted);
  EXPECT_EQ(r.output, kScreen + kPrompt + "\n\n\n\n\nResult\n");
}

}  // namespace
