// Temporary files on a POSIX host: unlinked at once (or never linked), so
// nothing is left behind, whatever ends the process.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fd_reads.h"
#include "platform/spool.h"

namespace gauss::platform {

namespace {

std::string host_words(int error) { return errno_failure(error).words; }

class FdTemporaryFile : public TemporaryFile {
 public:
  explicit FdTemporaryFile(int fd) : fd_(fd), reads_(fd) {}
  ~FdTemporaryFile() override { ::close(fd_); }
  // A copy would close the same descriptor a second time, perhaps after its number had been given
  // to another file.
  FdTemporaryFile(const FdTemporaryFile&) = delete;
  FdTemporaryFile& operator=(const FdTemporaryFile&) = delete;

  bool append(const unsigned char* data, std::size_t n, Failure* why) override {
    // write may take fewer bytes than asked: of 10, 6 may go first and 4 on the next turn. After a
    // failure the bytes already written stay in the file, so the caller has to drop it, as
    // Spool::take does.
    while (n > 0) {
      const ssize_t put = ::write(fd_, data, n);
      if (put > 0) {
        data += put;
        n -= static_cast<std::size_t>(put);
      } else if (put < 0 && errno == EINTR) {
        continue;
      } else {
        // A write that returns 0 sets no errno, so EIO is given as the cause.
        const int error = put < 0 ? errno : EIO;
        *why = {error, "a temporary file cannot be written: " + host_words(error)};
        return false;
      }
    }
    return true;
  }

  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) override {
    return reads_.read_at(offset, buf, n);
  }

  Failure read_failure() const override { return reads_.failure(); }

 private:
  int fd_;
  FdReads reads_;
};

}  // namespace

std::unique_ptr<TemporaryFile> make_temporary_file(Failure* why) {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  const std::string dir = tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
#ifdef O_TMPFILE
  // Never linked into the directory at all, where the file system can.
  const int unnamed = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // A failure here is not reported: the named file below is tried instead, and its error is the
  // one that reaches why.
  if (unnamed >= 0) return std::make_unique<FdTemporaryFile>(unnamed);
#endif
  // mkstemp overwrites the X's in place, so the string must be writable. The name is unlinked
  // right after; the open descriptor keeps the storage until it is closed.
  std::string name = dir + "/gauss-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    // Copied first, since building the message may change errno.
    const int error = errno;
    *why = {error, "no temporary file can be made in '" + dir + "': " + host_words(error)};
    return nullptr;
  }
  ::unlink(name.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return std::make_unique<FdTemporaryFile>(fd);
}

}  // namespace gauss::platform
