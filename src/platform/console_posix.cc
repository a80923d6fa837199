// Standard input, output and error on a POSIX host.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/positioned_sink.h"

namespace platform {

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

// Offsets past 2 GiB need a wide off_t; a host without one writes in order.
constexpr bool kWideOffsets = sizeof(off_t) >= 8;

// Writes to a descriptor until done or the first failure, which it keeps;
// where the descriptor is a regular file, also at offsets.
class FdSink : public PositionedSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}

  void write(const char* data, std::size_t n) override {
    while (n > 0 && !failed_) {
      const ssize_t put = ::write(fd_, data, n);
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

  std::int64_t place() override {
    struct stat st;
    if (!kWideOffsets || failed_ || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int flags = ::fcntl(fd_, F_GETFL);
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (flags < 0 || (flags & O_APPEND) != 0 || at < 0 || st.st_size > at) return -1;
    // Standard output and error on one file (gauss > out 2>&1): the
    // progress line may go in between.
    for (int other = 1; other <= 2; ++other) {
      struct stat o;
      if (other != fd_ && ::fstat(other, &o) == 0 && o.st_dev == st.st_dev &&
          o.st_ino == st.st_ino) {
        return -1;
      }
    }
    return static_cast<std::int64_t>(at);
  }

  std::size_t write_at(std::uint64_t offset, const char* data, std::size_t n) noexcept override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t put = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
      if (put > 0) {
        done += static_cast<std::size_t>(put);
      } else if (put == 0 || errno != EINTR) {
        break;
      }
    }
    return done;
  }

  void settle(std::uint64_t end) noexcept override {
    if (failed_) return;
    struct stat st;
    if (::fstat(fd_, &st) != 0) return fail(errno);
    if (static_cast<std::uint64_t>(st.st_size) > end) {
      int cut;
      while ((cut = ::ftruncate(fd_, static_cast<off_t>(end))) != 0 && errno == EINTR) {
      }
      if (cut != 0) return fail(errno);
    }
    if (::lseek(fd_, static_cast<off_t>(end), SEEK_SET) < 0) fail(errno);
  }

 private:
  void fail(int error) {
    failed_ = true;
    failure_.reader_gone = error == EPIPE;
    std::snprintf(failure_.reason, sizeof failure_.reason, "%s", std::strerror(error));
  }

  int fd_;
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
}

std::unique_ptr<ByteSource> standard_input() { return std::make_unique<StdinSource>(); }

std::unique_ptr<ByteSink> standard_output() { return std::make_unique<FdSink>(1); }

std::unique_ptr<ByteSink> standard_error() { return std::make_unique<FdSink>(2); }

}  // namespace platform
