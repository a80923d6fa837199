// Standard input, output and error on a POSIX host.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/console.h"

namespace gauss::platform {

namespace {

// Waits until fd is ready for events, for a descriptor that another
// process has made non-blocking: its EAGAIN is no failure.
void wait_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

class StdinSource : public ByteSource {
 public:
  long read(unsigned char* buf, std::size_t n) override {
    for (;;) {
      const ssize_t got = ::read(0, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_ready(0, POLLIN);
      } else if (errno != EINTR) {
        return -1;
      }
    }
  }
  bool rewind() override { return false; }
};

// write(2) that raises no SIGPIPE where the reader has gone, whatever the
// process does with the signal: the failure is EPIPE alone. The signal is
// blocked on this thread for the write, and the one it raised taken back.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t n) {
  sigset_t pipe;
  sigset_t old;
  ::sigemptyset(&pipe);
  ::sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
  sigset_t pending;
  ::sigpending(&pending);
  const bool was_pending = ::sigismember(&pending, SIGPIPE) == 1;
  const ssize_t put = ::write(fd, data, n);
  const int error = errno;
  if (put < 0 && error == EPIPE && !was_pending) {
    const timespec now{};
    while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return put;
}

// Writes to a descriptor until done or the first failure, which it keeps.
// A quiet sink raises no SIGPIPE.
class FdSink : public ByteSink {
 public:
  FdSink(int fd, bool quiet) : fd_(fd), quiet_(quiet) {}

  void write(const char* data, std::size_t n) override {
    while (n > 0 && !failed_) {
      const ssize_t put = quiet_ ? write_without_sigpipe(fd_, data, n) : ::write(fd_, data, n);
      if (put > 0) {
        data += put;
        n -= static_cast<std::size_t>(put);
      } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        wait_ready(fd_, POLLOUT);
      } else if (put < 0 && errno == EINTR) {
        continue;
      } else {
        fail(put < 0 ? errno : EIO);  // a write of nothing would never end
      }
    }
  }
  const WriteFailure* failure() const override { return failed_ ? &failure_ : nullptr; }

 private:
  void fail(int error) {
    failed_ = true;
    failure_.reader_gone = error == EPIPE;
    failure_.error = error;
    std::snprintf(failure_.reason, sizeof failure_.reason, "%s", std::strerror(error));
  }

  int fd_;
  bool quiet_;
  bool failed_ = false;
  WriteFailure failure_;
};

}  // namespace

void claim_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself, as those below it are open.
    // Standard output gets a stand-in opened for reading, which refuses
    // writes: output sent into a closed stream is lost, and must say so.
    ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
  }
  // A write past the file size limit (ulimit -f) fails with EFBIG, as any
  // failed write, instead of killing the process with SIGXFSZ unannounced.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::unique_ptr<ByteSource> standard_input() { return std::make_unique<StdinSource>(); }

// Standard output's SIGPIPE is the caller's to set: at its default, a reader
// that goes away ends the program as it ends any filter.
std::unique_ptr<ByteSink> standard_output() { return std::make_unique<FdSink>(1, false); }

// A reader of the messages or of the progress line that has gone ends
// them, never the run.
std::unique_ptr<ByteSink> standard_error() { return std::make_unique<FdSink>(2, true); }

}  // namespace gauss::platform
