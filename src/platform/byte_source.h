// Where bytes come from: an open file, standard input, or memory in tests.
#ifndef GAUSS_PLATFORM_BYTE_SOURCE_H_
#define GAUSS_PLATFORM_BYTE_SOURCE_H_

#include <cstddef>

namespace platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes into buf: the count read, 0 at the end, -1 on error.
  virtual long read(unsigned char* buf, std::size_t n) = 0;
  // Goes back to the first byte; false where the source cannot seek.
  virtual bool rewind() = 0;
};

// Where bytes go: standard output, or memory in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(const char* data, std::size_t n) = 0;
};

}  // namespace platform

#endif  // GAUSS_PLATFORM_BYTE_SOURCE_H_
