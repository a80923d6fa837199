// Systems from memory and from files, as the library's users make them.
#include "gauss/system.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/bits.h"
#include "support/solver_settings.h"
#include "support/temp_file.h"

namespace gauss {

namespace {

using testing_support::TempFile;
using Rows = std::vector<std::vector<float>>;

// Copies the rows out so that a whole system compares in one EXPECT_EQ; an empty system gives no
// rows. The comparison is by ==, which takes -0 and 0 as equal, so a test of a zero's sign has to
// look at the bits.
Rows rows(const gauss::System& s) {
  Rows r;
  for (std::int64_t i = 0; i < s.n(); ++i) r.emplace_back(s.row(i).begin(), s.row(i).end());
  return r;
}
std::vector<float> rhs(const gauss::System& s) {
  std::vector<float> b;
  for (std::int64_t i = 0; i < s.n(); ++i) b.push_back(s.b(i));
  return b;
}
std::vector<float> unknowns(const gauss::System& s) { return {s.x().begin(), s.x().end()}; }

// Follows one system from its arrays through set_x, a copy and a move: x starts as zeros, and both
// the copy and the move must carry the x set later.
TEST(System, FromMemory) {
  const float a[] = {1, 2, 3, 4, 5, 6, 7, 8, -0.0f};
  const float b[] = {10, 20, 30};
  gauss::System s(3, a, b);
  EXPECT_EQ(s.n(), 3);
  EXPECT_EQ(rows(s), (Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, -0.0f}}));
  EXPECT_EQ(testing_support::bits(s.row(2)[2]), 0x80000000u) << "kept as given";
  EXPECT_EQ(rhs(s), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(unknowns(s), (std::vector<float>{0, 0, 0}));

  const float x[] = {1, -1, 0.5f};
  s.set_x(x);
  // Taken before the move, which empties s and would leave nothing to compare with.
  const gauss::System copy = s;
  gauss::System moved = std::move(s);
  EXPECT_EQ(rows(copy), rows(moved));
  EXPECT_EQ(rhs(copy), rhs(moved));
  EXPECT_EQ(unknowns(copy), (std::vector<float>{1, -1, 0.5f}));
  EXPECT_EQ(s.n(), 0) << "a system moved from has no equations";  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(gauss::System().n(), 0);
  // Zero equations with empty spans are valid and give the same n as the default system.
  EXPECT_EQ(gauss::System(0, {}, {}).n(), 0);
}

TEST(System, SizesThatDoNotFitAreInvalidArguments) {
  const std::vector<float> four(4), two(2), three(3);
  EXPECT_THROW(gauss::System(-1, {}, {}), std::invalid_argument);
  EXPECT_THROW(gauss::System(gauss::kMaxEquations + 1, {}, {}), std::invalid_argument);
  // Two equations need 4 coefficients and 2 right-hand sides. This line and the next get one of
  // the two sizes wrong each, so either check has to work without the other.
  EXPECT_THROW(gauss::System(2, three, two), std::invalid_argument);
  EXPECT_THROW(gauss::System(2, four, three), std::invalid_argument);
  gauss::System s(2, four, two);
  EXPECT_THROW(s.set_x(three), std::invalid_argument);
}

TEST(System, ReadFromAFileAsTheProgramReadsIt) {
  std::string lines;
  // One line more than the limit, each with a single number: equations are counted by lines, so
  // this small file already asks for too many.
  for (int i = 0; i < gauss::kMaxEquations + 1; ++i) lines += "1\n";
  // The line count gives n, and the numbers then fill the equations in order, wherever the lines
  // break: "1 2", "3 4 5 6" is two lines, so n = 2, and the six numbers split into 1 2 | 3 and 4 5
  // | 6. Where a letter stops the reading, the entries from there on stay zero: after "4 x 6" the
  // second row is 4 0 with right-hand side 0, the 6 being lost too.
  const struct {
    const char* name;
    std::string bytes;
    gauss::ReadStatus status;
    std::int64_t equations;
    Rows a;
    std::vector<float> b;
  } cases[] = {
      {"two lines", "2 1 3\n1 -1 0\n", gauss::ReadStatus::kRead, 2, {{2, 1}, {1, -1}}, {3, 0}},
      {"DOS text: CR LF, blank lines, ^Z ends it", "\r\n2 1 3\r\n\r\n1 -1 0\r\n\x1a" "9 9 9\n",
       gauss::ReadStatus::kRead, 2, {{2, 1}, {1, -1}}, {3, 0}},
      {"numbers across lines", "1 2\n3 4 5 6\n", gauss::ReadStatus::kRead, 2, {{1, 2}, {4, 5}},
       {3, 6}},
      {"a letter stops the reading", "1 2 3\n4 x 6\n", gauss::ReadStatus::kRead, 2,
       {{1, 2}, {4, 0}}, {3, 0}},
      {"empty", "", gauss::ReadStatus::kRead, 0, {}, {}},
      {"too many equations", lines, gauss::ReadStatus::kNotEnoughMemory, gauss::kMaxEquations + 1,
       {}, {}},
  };
  for (const auto& c : cases) {
    const TempFile file(c.bytes);
    // The same bytes must give the same result under each of the options, so the expected values
    // are written once per file.
    for (const gauss::Options& options : testing_support::options_sweep()) {
      const gauss::FileRead r = gauss::read_file(file.path(), options);
      const std::string what = std::string(c.name) + ", " + testing_support::label(options);
      EXPECT_EQ(r.status, c.status) << what;
      EXPECT_EQ(r.equations, c.equations) << what;
      // A file with too many equations leaves an empty system, which matches the empty rows and
      // right-hand sides of its case.
      EXPECT_EQ(rows(r.system), c.a) << what;
      EXPECT_EQ(rhs(r.system), c.b) << what;
    }
  }
}

// What the reading noticed, worked out by hand: none on a clean file.
TEST(System, ReadNotesSayWhereTheFileIsNotWhatItSeems) {
  using Stop = gauss::ReadNotes::Stop;
  std::string lines;
  for (int i = 0; i < gauss::kMaxEquations + 1; ++i) lines += "1\n";
  // 1000 equations of 1001 numbers "1" (2 MB, read in parts), a letter in
  // place of line 800's fourth: column 7, after "1 1 1 ", 799 lines' entries
  // and 3 before it.
  std::string big;
  for (int i = 1; i <= 1000; ++i) {
    std::string line;
    for (int j = 0; j <= 1000; ++j) line += j == 0 ? "1" : " 1";
    // Index 6 is column 7, as columns count from 1. The note must give the whole word "z?", not
    // its first character, and 799 * 1001 + 3 = 799802 entries before it.
    if (i == 800) line.replace(6, 1, "z?");
    big += line + "\n";
  }
  // The same with `more` numbers on line `at` (fewer where negative).
  const auto ones_but = [](int at, int more) {
    std::string text;
    for (int i = 1; i <= 1000; ++i) {
      const int count = 1001 + (i == at ? more : 0);
      for (int j = 0; j < count; ++j) text += j == 0 ? "1" : " 1";
      text += "\n";
    }
    return text;
  };
  using Count = gauss::ReadNotes::LineCount;
  const struct {
    const char* name;
    std::string bytes;
    std::optional<Stop> stop;
    bool too_many;
    std::optional<Count> count = std::nullopt;
  } cases[] = {
      {"clean", "2 1 3\r\n1 -1 0\r\n", std::nullopt, false},
      {"empty", "", std::nullopt, false},
      {"a letter", "1 2 3\n4 x 6\n", Stop{2, 3, "x", 4}, false},
      {"a word after a carriage return", "1 2 3\r\n\r\n4\r#b! 6\n", Stop{3, 2, "#b!", 4}, false},
      {"a letter after the last entry", "1 2 3\n4 5 6 x\n", std::nullopt, false},
      {"a sign and a point that form no number", "- 2 3\n4 . 6\n", std::nullopt, false},
      {"a letter late in a long file", big, Stop{800, 7, "z?", 799 * 1001 + 3}, false},
      {"too many equations", lines, std::nullopt, true},
      {"a line short", "2 1 3\n1 -1\n", std::nullopt, false, Count{2, 2, 3}},
      {"a line of blanks", "1 2 3\n \t \n", std::nullopt, false, Count{2, 0, 3}},
      {"a number too many late in a long file", ones_but(700, 1), std::nullopt, false,
       Count{700, 1002, 1001}},
      {"the last line short in a long file", ones_but(1000, -2), std::nullopt, false,
       Count{1000, 999, 1001}},
      {"a line too long before a letter", "1 2 3 4\n5 x\n", Stop{2, 3, "x", 5}, false,
       Count{1, 4, 3}},
  };
  for (const auto& c : cases) {
    const TempFile file(c.bytes);
    for (const gauss::Options& options : testing_support::options_sweep()) {
      const gauss::FileRead r = gauss::read_file(file.path(), options);
      const std::string what = std::string(c.name) + ", " + testing_support::label(options);
      EXPECT_EQ(r.notes.too_many_equations, c.too_many) << what;
      // any() has to be true for exactly the cases that expect at least one of the three notes.
      EXPECT_EQ(r.notes.any(), c.too_many || c.stop || c.count) << what;
      // An ASSERT, since the lines below dereference the optional on the strength of the case's
      // own count.
      ASSERT_EQ(r.notes.line_count.has_value(), c.count.has_value()) << what;
      if (c.count) {
        EXPECT_EQ(r.notes.line_count->line, c.count->line) << what;
        EXPECT_EQ(r.notes.line_count->found, c.count->found) << what;
        EXPECT_EQ(r.notes.line_count->expected, c.count->expected) << what;
      }
      ASSERT_EQ(r.notes.stop.has_value(), c.stop.has_value()) << what;
      // Goes on to the next options, so checks that hold for every case belong above this line.
      if (!c.stop) continue;
      EXPECT_EQ(r.notes.stop->line, c.stop->line) << what;
      EXPECT_EQ(r.notes.stop->column, c.stop->column) << what;
      EXPECT_EQ(r.notes.stop->found, c.stop->found) << what;
      EXPECT_EQ(r.notes.stop->entries, c.stop->entries) << what;
    }
  }
}

TEST(System, NamesThatDoNotOpenAsAFileAreUnreadable) {
  const std::filesystem::path missing =
      std::filesystem::temp_directory_path() / "gauss_system_test_no_such_file.txt";
#ifdef _WIN32
  constexpr int kDirectoryError = EACCES;  // as the host's own C library says
#else
  constexpr int kDirectoryError = EISDIR;
  // A FIFO opens, but is refused by the library's own rule: no errno.
  const std::filesystem::path fifo =
      std::filesystem::temp_directory_path() / "gauss_system_test_fifo";
  // A FIFO left behind by an interrupted run would make mkfifo fail, as the name would already
  // exist.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
  // Each with why, as an errno value and in words: a directory's words are the host's own.
  const struct {
    std::string path;
    int error;
    // Null where the words depend on the host; the loop then asks only that there are some.
    const char* failure;
  } cases[] = {
    {missing.string(), ENOENT, "No such file or directory"},
    {std::filesystem::temp_directory_path().string(), kDirectoryError, nullptr},
    {std::string(), ENOENT, "No such file or directory"},
#ifndef _WIN32
    {fifo.string(), 0, "not a regular file"},
#endif
  };
  for (const auto& c : cases) {
    const gauss::FileRead r = gauss::read_file(c.path);
    EXPECT_EQ(r.status, gauss::ReadStatus::kUnreadable) << c.path;
    EXPECT_EQ(r.equations, 0) << c.path;
    EXPECT_EQ(r.system.n(), 0) << c.path;
    // The FIFO's case expects 0 here, so a caller cannot take an error of 0 as a sign of success
    // and has to go by the status.
    EXPECT_EQ(r.error, c.error) << c.path;
    if (c.failure != nullptr) {
      EXPECT_EQ(r.failure, c.failure) << c.path;
    } else {
      EXPECT_FALSE(r.failure.empty()) << c.path;
    }
  }
#ifndef _WIN32
  // Reached even after failed checks, as the loop uses only EXPECT, which does not leave the test.
  std::filesystem::remove(fifo);
#endif
}

TEST(System, OptionsNoRunCanHaveAreInvalidArguments) {
  // A readable file of one equation, so the exception can only be due to the options.
  const TempFile file("1 2\n");
  gauss::Options o;
  // One thread above the largest number allowed, the nearest value that must be refused.
  o.threads = gauss::kMaxThreads + 1;
  EXPECT_THROW(gauss::read_file(file.path(), o), std::invalid_argument);
}

}  // namespace

}  // namespace gauss
