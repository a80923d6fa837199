// Output that several threads can write at once, each its own part at its
// own offset: standard output where it is a regular file of its own. A
// part then needs only the lengths of the parts before it, not their
// writing, so no one thread has to copy every byte into the file.
#ifndef GAUSS_PLATFORM_POSITIONED_SINK_H_
#define GAUSS_PLATFORM_POSITIONED_SINK_H_

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"

namespace platform {

class PositionedSink : public ByteSink {
 public:
  // The offset at which write() puts its next byte, where writes at
  // offsets from there on leave exactly the bytes that write() would: a
  // regular file that holds nothing beyond that offset, is not open for
  // appending, and is written by no other standard stream of the process
  // (whose bytes would land between ours). -1 where not, and once a write
  // has failed.
  virtual std::int64_t place() = 0;

  // Writes the n bytes at offset and returns how many went through before
  // the first failure, if any. Leaves place() and failure() as they are:
  // the caller goes on from a short count through write(), which meets
  // the failure again (or not, where parts written further on took the
  // room it lacked). Safe on several threads at once, for parts that do
  // not overlap.
  virtual std::size_t write_at(std::uint64_t offset, const char* data, std::size_t n) noexcept = 0;

  // Cuts the file to end bytes where it holds more, and puts write()'s
  // next byte at end. Where that fails, the sink has failed.
  // Precondition: no write_at is running.
  virtual void settle(std::uint64_t end) noexcept = 0;
};

}  // namespace platform

#endif  // GAUSS_PLATFORM_POSITIONED_SINK_H_
