// The whole run over the caller's streams, on the host's files.
#include "gauss/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "gauss/iostreams.h"
#include "support/memory_source.h"
#include "support/solver_settings.h"

namespace gauss {

namespace {

// A whole-run case of tests/e2e: its system file and its expected output.
struct Case {
  // The path of the system file, not its text: the runs under test open it themselves, while
  // output and status hold what was read from the case's other two files.
  std::string system;
  std::string output;
  int status;
};

std::string contents(const std::string& path) {
  // Binary mode keeps line endings as they are in the file, since the output is compared byte for
  // byte. A file that can't be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Case e2e_case(const std::string& name) {
  const std::string dir = std::string(GAUSS_SOURCE_DIR) + "/tests/e2e/cases/" + name + "/";
  // std::stoi stops at the line feed after the number, but throws std::invalid_argument if the
  // status file is missing or empty.
  return {dir + "system", contents(dir + "stdout"), std::stoi(contents(dir + "status"))};
}

TEST(Run, TheWholeRunOfTheProgram) {
  for (const char* name : {"sixteen_lines", "zero_pivot", "general_four_equations"}) {
    const Case c = e2e_case(name);
    // Catches a missing or empty stdout file here, before a run is compared with it.
    ASSERT_FALSE(c.output.empty()) << name;
    for (const gauss::Options& options : testing_support::options_sweep()) {
      // The name typed is not echoed: the output is that of typing the
      // case's own name.
      testing_support::MemorySource in(c.system + "\n");
      testing_support::StringSink out, err;
      EXPECT_EQ(gauss::run(in, out, &err, options), c.status) << name;
      EXPECT_EQ(out.text, c.output) << name << ", " << testing_support::label(options);
      EXPECT_EQ(err.text, "") << name;
    }
  }
}

TEST(Run, AFileNamedInsteadOfTyped) {
  const std::string missing = std::string(GAUSS_SOURCE_DIR) + "/tests/e2e/cases/no_such_case";
  for (const gauss::Options& options : testing_support::options_sweep()) {
    for (const char* name : {"sixteen_lines", "zero_pivot"}) {
      const Case c = e2e_case(name);
      gauss::Start start;
      start.file = c.system;
      // Input that would load another system, were it read.
      testing_support::MemorySource in(e2e_case("general_four_equations").system + "\n");
      testing_support::StringSink out, err;
      EXPECT_EQ(gauss::run(start, in, out, &err, options), c.status) << name;
      EXPECT_EQ(out.text, c.output) << name << ", " << testing_support::label(options);
      EXPECT_EQ(err.text, "") << name;
    }
    gauss::Start start;
    // No such directory exists, so opening fails with ENOENT. With the name given in start there
    // is no second try: the run ends at once, having written nothing to out.
    start.file = missing;
    testing_support::MemorySource in("");
    testing_support::StringSink out, err;
    gauss::ReadFailure failure;
    EXPECT_EQ(gauss::run(start, in, out, &err, options, nullptr, nullptr, &failure),
              gauss::kCannotOpen);
    EXPECT_EQ(out.text, "");
    EXPECT_EQ(err.text, "gauss: cannot open '" + missing + "': No such file or directory\n");
    EXPECT_EQ(failure.error, ENOENT);
    EXPECT_EQ(failure.words, "No such file or directory");
  }
}

TEST(Run, OverStandardStreams) {
  const Case c = e2e_case("sixteen_lines");
  // Two names on one line, parted by a space: the first can't be opened, so the run asks again and
  // takes the second.
  std::istringstream typed("no_such_file " + c.system + "\n");
  std::ostringstream printed;
  gauss::IstreamSource in(typed);
  gauss::OstreamSink out(printed);
  EXPECT_EQ(gauss::run(in, out, nullptr), gauss::kCompleted);
  const std::string prompt = "\nInput filename: ";
  // The output starts with 25 line feeds and a prompt, as the empty input below shows. Putting one
  // more prompt in at offset 25 gives the two that two names take.
  EXPECT_EQ(printed.str(), c.output.substr(0, 25) + prompt + c.output.substr(25));

  std::istringstream nothing("");
  std::ostringstream prompted;
  gauss::IstreamSource none(nothing);
  gauss::OstreamSink to(prompted);
  // The end of the input is met only after the prompt has been written.
  EXPECT_EQ(gauss::run(none, to, nullptr), gauss::kNoInput);
  EXPECT_EQ(prompted.str(), std::string(25, '\n') + prompt);
}

TEST(Run, AnOutputThatFailsEndsTheRunWithItsLine) {
  const Case c = e2e_case("sixteen_lines");
  for (const int threads : testing_support::tested_thread_counts()) {
    for (const bool reader_gone : {false, true}) {
      gauss::Options options;
      options.threads = threads;
      testing_support::MemorySource in(c.system + "\n");
      // The sink takes 100 bytes and then fails. Both kinds of failure return the same status, but
      // a reader that has gone gets no message on err.
      testing_support::FailingSink out(100, reader_gone);
      testing_support::StringSink err;
      EXPECT_EQ(gauss::run(in, out, &err, options), gauss::kOutputFailed);
      EXPECT_EQ(out.text, c.output.substr(0, 100));
      EXPECT_EQ(err.text,
                reader_gone ? "" : "gauss: cannot write standard output: No space left on device\n");
    }
  }
}

TEST(Run, OptionsNoRunCanHaveStopItBeforeItsFirstByte) {
  testing_support::MemorySource in("x\n");
  testing_support::StringSink out;
  gauss::Options o;
  o.kernel = "fastest";
  EXPECT_THROW(gauss::run(in, out, nullptr, o), std::invalid_argument);
  // The kernel's name is refused before even the line feeds that come ahead of the prompt.
  EXPECT_EQ(out.text, "");
}

}  // namespace

}  // namespace gauss
