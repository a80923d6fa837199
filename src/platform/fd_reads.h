// Reads of an open file of a POSIX host, through its descriptor, which
// several threads may make at once: again after a signal, and keeping why
// the first that failed did (a failed read is not the end of a file).
#ifndef GAUSS_PLATFORM_FD_READS_H_
#define GAUSS_PLATFORM_FD_READS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"

namespace gauss::platform {

// A failure that left its errno, in the host's words (thread-safe, unlike
// strerror).
Failure errno_failure(int error);

class FdReads {
 public:
  // The descriptor stays its owner's, open while this reads.
  explicit FdReads(int fd) : fd_(fd) {}

  // As ByteSource::read and read_at: the count read, 0 at the end, -1 on
  // error.
  long read(unsigned char* buf, std::size_t n);
  long read_at(std::uint64_t offset, unsigned char* buf, std::size_t n);

  // The first failure, or one with no words while every read went through.
  Failure failure() const;

 private:
  long failed(int error);

  int fd_;
  std::atomic<int> error_{0};
};

}  // namespace gauss::platform

#endif  // GAUSS_PLATFORM_FD_READS_H_
