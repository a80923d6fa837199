/*
 * Retries reads that a signal interrupts and sends other errors to failed(), whose atomic slot
 * failure() later puts into words.
 */
#include "platform/fd_reads.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace gauss::platform {

Failure errno_failure(int error) {
  return {error, std::error_code(error, std::generic_category()).message()};
}

long FdReads::read(unsigned char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return failed(errno);
  }
}

long FdReads::read_at(std::uint64_t offset, unsigned char* buf, std::size_t n) {
  for (;;) {
    // pread leaves the descriptor's own position alone, so read() keeps its place.
    const ssize_t got = ::pread(fd_, buf, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return failed(errno);
  }
}

Failure FdReads::failure() const {
  const int error = error_.load(std::memory_order_relaxed);
  return error == 0 ? Failure() : errno_failure(error);
}

long FdReads::failed(int error) {
  int none = 0;
  // Swaps only while the slot is still 0: after EIO, a later EBADF is dropped.
  error_.compare_exchange_strong(none, error, std::memory_order_relaxed);
  return -1;
}

}  // namespace gauss::platform
