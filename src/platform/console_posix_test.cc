// The process's standard streams on a POSIX host: standard error on a pipe
// whose reader has gone fails quietly, with SIGPIPE at its default; a
// failed write keeps its cause.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/console.h"

namespace gauss {

namespace {

// Standard error moved onto a pipe with no reader for the test's time.
class ErrorsIntoBrokenPipe : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ::dup(2);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    ASSERT_EQ(::dup2(ends[1], 2), 2);
    ::close(ends[1]);
    old_ = std::signal(SIGPIPE, SIG_DFL);
  }
  void TearDown() override {
    ::dup2(saved_, 2);
    ::close(saved_);
    std::signal(SIGPIPE, old_);
  }

 private:
  int saved_ = -1;
  void (*old_)(int) = SIG_DFL;
};

bool sigpipe_pending() {
  sigset_t pending;
  ::sigpending(&pending);
  return ::sigismember(&pending, SIGPIPE) == 1;
}

TEST_F(ErrorsIntoBrokenPipe, FailsWithoutTheSignalOnAnyThread) {
  // On the run's thread and on another, as the progress line may be written.
  for (const bool other_thread : {false, true}) {
    const std::unique_ptr<platform::ByteSink> err = platform::standard_error();
    const auto write = [&] { err->write("progress\r", 9); };
    if (other_thread) {
      std::thread(write).join();
    } else {
      write();
    }
    // Alive: the signal would have ended the test here.
    ASSERT_NE(err->failure(), nullptr);
    EXPECT_TRUE(err->failure()->reader_gone);
    EXPECT_STREQ(err->failure()->reason, std::strerror(EPIPE));
    EXPECT_EQ(err->failure()->error, EPIPE);
    EXPECT_FALSE(sigpipe_pending()) << "the signal the write raised is taken back";
  }
}

TEST_F(ErrorsIntoBrokenPipe, ASignalPendingBeforeStaysPending) {
  sigset_t pipe;
  sigset_t old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &pipe, &old), 0);
  ::raise(SIGPIPE);  // the caller's own, blocked
  platform::standard_error()->write("x", 1);
  EXPECT_TRUE(sigpipe_pending()) << "only the write's own signal is taken";
  std::signal(SIGPIPE, SIG_IGN);  // discards it before it is unblocked
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TEST(StandardOutput, AFullDiskIsItsErrnoAndItsWords) {
  const int saved = ::dup(1);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_EQ(::dup2(full, 1), 1);
  ::close(full);
  const std::unique_ptr<platform::ByteSink> out = platform::standard_output();
  out->write("x\n", 2);
  ::dup2(saved, 1);
  ::close(saved);
  ASSERT_NE(out->failure(), nullptr);
  EXPECT_EQ(out->failure()->error, ENOSPC);
  EXPECT_STREQ(out->failure()->reason, std::strerror(ENOSPC));
  EXPECT_FALSE(out->failure()->reader_gone);
}

}  // namespace

}  // namespace gauss
