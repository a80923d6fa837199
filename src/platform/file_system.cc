#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  long read(unsigned char* buf, std::size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return -1;
    }
  }
  bool rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }

 private:
  int fd_;
};

class RealFileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // A directory opens but never reads: the count over it would not end.
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd_source(fd);
  }
};

RealFileSystem real_file_system;
FileSystem* current = &real_file_system;

}  // namespace

FileSystem& file_system() { return *current; }

void set_file_system(FileSystem* fs) { current = fs ? fs : &real_file_system; }

std::unique_ptr<TextFile> open_text(const std::string& name) {
  std::unique_ptr<ByteSource> source = file_system().open(name);
  if (!source) return nullptr;
  return std::make_unique<TextFile>(std::move(source));
}

std::unique_ptr<ByteSource> fd_source(int fd) { return std::make_unique<FdSource>(fd); }

}  // namespace platform
