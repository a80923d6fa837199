// Files on a POSIX host.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/file_system.h"

namespace gauss::platform {

namespace {

// A failure that left its errno, in words (thread-safe, unlike strerror).
Failure host_failure(int error) {
  return {error, std::error_code(error, std::generic_category()).message()};
}

// A byte source over an open descriptor, which it owns and closes. A
// regular file of length bytes also reads at offsets; length is -1 else.
class FdSource : public FileSource {
 public:
  FdSource(int fd, std::int64_t length) : fd_(fd), length_(length) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  long read(unsigned char* buf, std::size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return failed(errno);
    }
  }
  bool rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }

  std::int64_t length() const override { return length_; }
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    for (;;) {
      const ssize_t got = ::pread(fd_, buf, n, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return failed(errno);
    }
  }

  Failure read_failure() const override {
    const int error = error_.load(std::memory_order_relaxed);
    return error == 0 ? Failure() : host_failure(error);
  }

 private:
  // Keeps the first failure's errno; -1 for read's result.
  long failed(int error) {
    int none = 0;
    error_.compare_exchange_strong(none, error, std::memory_order_relaxed);
    return -1;
  }

  int fd_;
  std::int64_t length_;
  std::atomic<int> error_{0};
};

// The null device reads as an empty file; every other device, and FIFOs,
// sockets and directories, is refused: the run reads the file twice, so
// it must be a file that can go back to its start, and one whose opening
// has no effect of its own (a terminal, a tape, a watchdog).
bool is_null_device(const struct stat& st) {
  struct stat null;
  return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         st.st_rdev == null.st_rdev;
}

bool can_read_as_file(const struct stat& st) { return S_ISREG(st.st_mode) || is_null_device(st); }

// Why a file of that kind is refused.
Failure refusal(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? host_failure(EISDIR) : Failure{0, "not a regular file"};
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    // Looked at before it is opened, so nothing else is ever opened.
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return refuse(host_failure(errno));
    if (!can_read_as_file(st)) return refuse(refusal(st));
    // Without blocking, in case it has become a FIFO since.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(host_failure(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !can_read_as_file(st) || ::lseek(fd, 0, SEEK_CUR) < 0 ||
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      ::close(fd);
      return refuse(refusal(st));
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::int64_t length = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1;
    return std::make_unique<FdSource>(fd, length);
  }
};

}  // namespace

std::unique_ptr<FileSystem> native_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace gauss::platform
