// Files on a POSIX host.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_reads.h"
#include "platform/file_system.h"

namespace gauss::platform {

namespace {

// A byte source over an open descriptor, which it owns and closes. A
// regular file of length bytes also reads at offsets; length is -1 else.
class FdSource : public FileSource {
 public:
  FdSource(int fd, std::int64_t length) : fd_(fd), reads_(fd), length_(length) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  long read(unsigned char* buf, std::size_t n) override { return reads_.read(buf, n); }
  bool rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }

  std::int64_t length() const override { return length_; }
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    return reads_.read_at(offset, buf, n);
  }

  Failure read_failure() const override { return reads_.failure(); }

 private:
  int fd_;
  FdReads reads_;
  std::int64_t length_;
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
  return S_ISDIR(st.st_mode) ? errno_failure(EISDIR) : Failure{0, "not a regular file"};
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    // Looked at before it is opened, so nothing else is ever opened.
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return refuse(errno_failure(errno));
    if (!can_read_as_file(st)) return refuse(refusal(st));
    // Without blocking, in case it has become a FIFO since.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(errno_failure(errno));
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
