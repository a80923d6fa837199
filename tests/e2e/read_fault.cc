// Preloaded into the program (LD_PRELOAD) by the hostile tests: a disk that
// fails. The GAUSS_FAULT_OPENING-th opening of the file GAUSS_FAULT_PATH
// (the name exactly as the program opens it) reads as the file does up to
// byte GAUSS_FAULT_OFFSET, and every read from there on, through read() or
// pread64(), fails with EIO. Other files and openings are left alone.
// Each call by its own name: open64 and pread64 are defined here.
#undef _FILE_OFFSET_BITS
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // RTLD_NEXT, the 64-bit calls
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> openings{0};
std::atomic<int> faulty_fd{-1};

// The function this one stands in front of.
template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

long setting(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::strtol(v, nullptr, 10) : -1;
}

int opened(const char* path, int fd) {
  const char* faulty = std::getenv("GAUSS_FAULT_PATH");
  if (fd >= 0 && faulty != nullptr && std::strcmp(path, faulty) == 0 &&
      openings.fetch_add(1) + 1 == setting("GAUSS_FAULT_OPENING")) {
    faulty_fd.store(fd);
  }
  return fd;
}

// How much of n bytes at offset may be read from fd: all of them, those
// before the fault, or none (-1, errno EIO) at or past it.
long allowed(int fd, off64_t offset, std::size_t n) {
  if (fd != faulty_fd.load()) return static_cast<long>(n);
  const off64_t fault = setting("GAUSS_FAULT_OFFSET");
  if (offset >= fault) {
    errno = EIO;
    return -1;
  }
  return static_cast<long>(std::min<off64_t>(static_cast<off64_t>(n), fault - offset));
}

mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

}  // namespace

extern "C" {

// The program is built with 64-bit file offsets: these are the calls it makes.
int open64(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return opened(path, real(path, flags, mode));
}

int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  int expected = fd;
  faulty_fd.compare_exchange_strong(expected, -1);
  return real(fd);
}

ssize_t read(int fd, void* buf, size_t n) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  if (fd == faulty_fd.load()) {
    const long k = allowed(fd, ::lseek64(fd, 0, SEEK_CUR), n);
    if (k < 0) return -1;
    n = static_cast<size_t>(k);
  }
  return real(fd, buf, n);
}

ssize_t pread64(int fd, void* buf, size_t n, off64_t offset) {
  static const auto real = next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  const long k = allowed(fd, offset, n);
  return k < 0 ? -1 : real(fd, buf, static_cast<size_t>(k), offset);
}

}  // extern "C"
