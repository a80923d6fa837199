// Where a run's bytes come from and go to: the caller's input, output and
// error streams, as the library reads and writes them. Adapters for the
// standard iostreams are in gauss/iostreams.h.
#ifndef GAUSS_STREAMS_H_
#define GAUSS_STREAMS_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace gauss {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes into buf: the count read, 0 at the end, -1 on error.
  virtual long read(unsigned char* buf, std::size_t n) = 0;
  // Goes back to the first byte; false where it cannot.
  virtual bool rewind() = 0;

  // Sources that can also be read at any offset, by several threads at once
  // (a file on disk), say how many bytes they held when opened; the others
  // (a pipe, a terminal) say -1 and never see read_at.
  virtual std::int64_t length() const { return -1; }
  // Reads up to n bytes from offset into buf without moving read()'s place:
  // the count read, 0 at the end, -1 on error. May read fewer than asked.
  // Precondition: length() >= 0.
  virtual long read_at(std::uint64_t /*offset*/, unsigned char* /*buf*/, std::size_t /*n*/) {
    return -1;
  }
};

// Why output did not go through. Fixed-size, so reporting it needs no memory.
struct WriteFailure {
  bool reader_gone = false;  // the reading end of a pipe was closed: no one to tell
  char reason[128] = {};     // the host's words for the cause, NUL-terminated
  // The host's errno value for the cause (ENOSPC, EPIPE; on Windows the
  // nearest one), 0 where it gave none (a stream that failed).
  int error = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes the n bytes, or those that go through before the first failure;
  // a sink that has failed stays failed and writes nothing more.
  virtual void write(const char* data, std::size_t n) = 0;
  // The first failure, or null while every write has gone through.
  virtual const WriteFailure* failure() const { return nullptr; }
};

// Thrown by the report functions where their sink fails: what went through
// before the failure is all that is written.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(const WriteFailure& failure)
      : std::runtime_error(
            "cannot write: " +
            std::string(failure.reason, std::find(failure.reason, std::end(failure.reason), '\0'))),
        failure_(failure) {}
  const WriteFailure& failure() const { return failure_; }

 private:
  WriteFailure failure_;
};

}  // namespace gauss

#endif  // GAUSS_STREAMS_H_
