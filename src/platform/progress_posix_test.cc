// Which runs of this process show the progress line: decided from the real
// standard output and error, here a pseudo-terminal and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/progress.h"

namespace gauss {

namespace {

// The bytes waiting on fd.
std::string drain(int fd) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  char buf[256];
  while (::poll(&p, 1, 100) == 1 && (p.revents & POLLIN)) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// What one long run writes to standard error with fd 1 and 2 pointed at
// out and err: a phase begins, is shown after the delay, and is cleared.
void long_run(int out, int err, gauss::ProgressMode mode = gauss::ProgressMode::kAuto) {
  std::fflush(stdout);
  const int saved_out = ::dup(1), saved_err = ::dup(2);
  ::dup2(out, 1);
  ::dup2(err, 2);
  double now = 0;
  {
    const std::unique_ptr<platform::Progress> progress =
        platform::standard_error_progress(mode, [&] { return now; });
    progress->begin("eliminating", 0);
    now = 5;
    progress->advance(1);
    progress->clear();
  }
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
}

TEST(ProgressPosix, ShowsOnAStandardErrorTerminalBesideRedirectedOutput) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  std::FILE* out_file = std::tmpfile();
  std::FILE* err_file = std::tmpfile();
  ASSERT_TRUE(out_file && err_file);
  const int file = ::fileno(out_file);
  const int err = ::fileno(err_file);
  const std::string line = "\reliminating\r           \r";

  long_run(file, terminal);
  EXPECT_EQ(drain(master), line) << "gauss > out.txt on a terminal";
  long_run(terminal, terminal);
  EXPECT_EQ(drain(master), "") << "both on the terminal: the output shows itself";
  long_run(file, err);
  EXPECT_EQ(::lseek(err, 0, SEEK_END), 0) << "standard error is a file";
  long_run(file, terminal, gauss::ProgressMode::kNever);
  EXPECT_EQ(drain(master), "") << "never";
  long_run(terminal, terminal, gauss::ProgressMode::kAlways);
  EXPECT_EQ(drain(master), line) << "always: beside output on the terminal too";
  long_run(file, err, gauss::ProgressMode::kAlways);
  EXPECT_EQ(::lseek(err, 0, SEEK_END), static_cast<off_t>(line.size())) << "always: a file too";
  EXPECT_EQ(::lseek(file, 0, SEEK_END), 0) << "standard output never gets the line";

  std::fclose(out_file);
  std::fclose(err_file);
  ::close(terminal);
  ::close(master);
}

}  // namespace

}  // namespace gauss
