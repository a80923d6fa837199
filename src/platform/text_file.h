// A file opened for reading in DOS text mode: every carriage return is
// dropped wherever it stands, and a byte 0x1A ends the content for good.
// Reads go through large blocks; scanners use the block window directly.
#ifndef GAUSS_PLATFORM_TEXT_FILE_H_
#define GAUSS_PLATFORM_TEXT_FILE_H_

#include <memory>
#include <vector>

#include "platform/byte_source.h"

namespace platform {

class TextFile {
 public:
  static constexpr int kEof = -1;

  explicit TextFile(std::unique_ptr<ByteSource> source);

  // The next character, or kEof (setting the end-of-file indicator).
  int getc() {
    if (next_ == limit_ && !fill()) return kEof;
    return *next_++;
  }
  // The next character without taking it, or kEof at the end.
  int peek() {
    if (next_ == limit_ && !fill()) return kEof;
    return *next_;
  }

  // The unread part of the current block, for scanners that walk it with a
  // pointer: take characters by advancing next(); when it reaches limit(),
  // call fill() for the next block.
  const unsigned char* next() const { return next_; }
  const unsigned char* limit() const { return limit_; }
  void advance_to(const unsigned char* p) { next_ = p; }

  // Loads the next block once the current one is used up. False at the end
  // of the content (or on a read error), with the end-of-file indicator set.
  bool fill();

  bool eof() const { return eof_; }
  bool error() const { return error_; }

  // Back to the first byte, clearing the end-of-file and error indicators.
  void rewind();

 private:
  std::unique_ptr<ByteSource> source_;
  std::vector<unsigned char> block_;
  const unsigned char* next_ = nullptr;
  const unsigned char* limit_ = nullptr;
  bool ended_ = false;  // a 0x1A was met: nothing after it is read
  bool eof_ = false;
  bool error_ = false;
};

}  // namespace platform

#endif  // GAUSS_PLATFORM_TEXT_FILE_H_
